#pragma once

namespace orvik {
struct ToolInfo;
}

// The tool's description: name, version, data folder and the data file merged on a move.
orvik::ToolInfo tintrelInfo();

// The program: start-up, the windows and the event loop. Returns the process exit code.
int qMain(int argc, char** argv);
