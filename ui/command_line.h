// The program's options: version, information, settings, usage.
#ifndef ORVENT_UI_COMMAND_LINE_H
#define ORVENT_UI_COMMAND_LINE_H

// Acts on each argument in turn; answers the exit status.
int run_command_line(int argc, char** argv);

#endif
