// The command language of the headless front end: its built-in commands'
// help and the commands other parts of the program add (the simulated
// machine's plug, unplug, sleep, resume, ...).
#pragma once

#include <functional>
#include <string>

// Runs a command on the user-interface thread with the rest of the line
// (trimmed). Returns false when the command failed or was malformed, with
// the reason in *output (printed as an error line); on success whatever it
// put in *output is printed as it is.
using HeadlessCommandHandler = std::function<bool(const std::string& args, std::string* output)>;

// Adds (or replaces) a command. name: one word, matched ignoring case.
// help: its line in the command list; when it starts with the name it is
// printed as written ("plug <name>   connect a device"), otherwise after the
// name. Any thread.
void RegisterHeadlessCommand(std::string name, std::string help, HeadlessCommandHandler handler);

// The command registered under this name, or an empty function.
HeadlessCommandHandler FindHeadlessCommand(const std::string& name);

// The command list that "help" and `checkup --help` print: the built-in
// commands, then the registered ones.
std::string HeadlessCommandHelp();
