#include "KsPlatform.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <cerrno>
#include <cstdio>
#include <iostream>

extern char** environ;

void suppressErrorDialogs() {}

int runBrowser(const std::string& browser, const std::string& fileName) {
    std::cout.flush();
    std::fflush(stdout);
    // The shell sees the file only as "$1". A name that starts with a hyphen
    // would be read by the browser as an option, so it goes as ./name.
    const std::string command = browser + " \"$1\"";
    const std::string argument = !fileName.empty() && fileName[0] == '-' ? "./" + fileName : fileName;
    char shell[] = "/bin/sh";
    char shellName[] = "sh";
    char dashC[] = "-c";
    char* const argv[] = {
        shellName, dashC, const_cast<char*>(command.c_str()), shellName, const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, shell, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
