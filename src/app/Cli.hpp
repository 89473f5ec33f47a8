#pragma once
namespace tb {
// The townbus command line: the window or headless host, scripts, check-content.
int runCli(int argc, char** argv);
}
