/*
 * Program entry point; the driver's result becomes the exit status.
 */
#include "driver.h"

int main(int argc, char* argv[])
{
    return orv::runDriver(argc, argv);
}
