/*
 * Entry point that hands argc and argv to the registered test runner.
 */
#include "TestMain.h"

int main(int argc, char **argv)
{
    return Tavelin::Testing::runRegisteredTest(argc, argv);
}
