#include "app/Cli.hpp"

int main(int argc, char** argv) { return tb::runCli(argc, argv); }
