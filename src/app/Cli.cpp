#include "app/Cli.hpp"

namespace tb {
int runCli(int, char**) { return 0; }
}
