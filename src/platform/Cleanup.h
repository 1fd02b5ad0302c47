// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <functional>
#include <string>

namespace corvane {

// Files and folders that an interrupted program must not leave behind: the
// temporary file of a save, the working file, the tool's private folder.
// On SIGINT, SIGTERM or SIGHUP they are removed (files before folders, in
// the order they were named), then the program ends as the signal ends it.
void InstallCleanupOnSignals();
// For a program with an event loop: the first such signal is handed to the
// loop, which runs the handler (keeping what must not be lost) and then
// EndBySignal; a second one before that ends the program at once.
void DeferSignalsToEventLoop(std::function<void(int signal)> handler);
// Removes the named files and ends the program as the signal ends it.
void EndBySignal(int signal);
void RemoveOnSignal(const std::string &path);
void KeepOnSignal(const std::string &path); // no longer to be removed

// Holds those signals back while it lives, so that one arriving between
// making a file and naming it for removal still removes it.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t m_previous;
};

} // namespace corvane
