#pragma once

// The test classes of one folder are linked into one program, which links far faster than a
// program each; CTest runs each class by its test name: `tests_media tst_mediasnapshot [options]`.
// A test source ends with TAVELIN_TEST_MAIN(Class) (a QApplication), TAVELIN_TEST_GUILESS_MAIN
// (a QCoreApplication) or TAVELIN_TEST_RUNNER(function) for a main of its own, where QTEST_MAIN
// would stand in a program of its own. TAVELIN_TEST_NAME comes from the build.

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

namespace Tavelin::Testing {

using TestRunner = int (*)(int argc, char **argv);

// Makes runner the main of the test called name; returns true so it can initialise a static.
bool registerTest(const char *name, TestRunner runner);

// Runs the test named by argv[1] with the remaining arguments; lists the tests otherwise.
int runRegisteredTest(int argc, char **argv);

} // namespace Tavelin::Testing

#define TAVELIN_TEST_RUNNER(runner)                                                                                    \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool tavelinTestRegistered = Tavelin::Testing::registerTest(TAVELIN_TEST_NAME, runner);     \
    }

#define TAVELIN_TEST_MAIN(TestObject)                                                                                  \
    namespace {                                                                                                        \
    int tavelinRunTest(int argc, char **argv)                                                                          \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }                                                                                                                  \
    }                                                                                                                  \
    TAVELIN_TEST_RUNNER(tavelinRunTest)

#define TAVELIN_TEST_GUILESS_MAIN(TestObject)                                                                          \
    namespace {                                                                                                        \
    int tavelinRunTest(int argc, char **argv)                                                                          \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }                                                                                                                  \
    }                                                                                                                  \
    TAVELIN_TEST_RUNNER(tavelinRunTest)
