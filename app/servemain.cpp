/*
 * Hands the process's arguments to runServe, whose result becomes the exit status.
 */
#include "pageserver.h"

int main(int argc, char* argv[])
{
    return orv::runServe(argc, argv);
}
