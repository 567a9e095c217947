/*
 * Keeps a table from test names to runners. Static initialisers fill it through registerTest(),
 * and runRegisteredTest() dispatches on argv[1], so one program holds many tests.
 */
#include "TestMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Tavelin::Testing {

namespace {

std::map<std::string, TestRunner> &registry()
{
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers work in any order.
    static std::map<std::string, TestRunner> tests;
    return tests;
}

} // namespace

bool registerTest(const char *name, TestRunner runner)
{
    // On a duplicate name the first runner stays; the second is reported and refused.
    const bool added = registry().emplace(name, runner).second;
    if (!added)
        std::fprintf(stderr, "two tests are called %s\n", name);
    return added;
}

int runRegisteredTest(int argc, char **argv)
{
    const auto test = argc > 1 ? registry().find(argv[1]) : registry().end();
    if (test == registry().end()) {
        std::fprintf(stderr, "usage: %s TEST [QtTest options]\ntests:\n", argc > 0 ? argv[0] : "tests");
        for (const auto &[name, runner] : registry())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test sees the arguments it would have had as a program of its own, and its name.
    std::vector<char *> arguments{argv[0]};
    // For example "tests tst_a -v2" hands the runner argc 2 and {"tests", "-v2", nullptr}.
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    QCoreApplication::setApplicationName(QString::fromStdString(test->first));
    return test->second(argc - 1, arguments.data());
}

} // namespace Tavelin::Testing
