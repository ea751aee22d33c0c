// Writes, for each text nl file named, its binary twin into the folder named first.
#include "ErrorClass.h"
#include "NlBinaryWriter.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: nl_fuzz_seeds folder file.nl..." << std::endl;
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        try {
            const std::string binary = binaryNlOfFile(name);
            std::ofstream(std::string(argv[1]) + "/binary-" + name.substr(name.find_last_of('/') + 1), std::ios::binary)
                << binary;
        } catch (const ErrorClass& e) {
            std::cerr << e.m_sErrorMessage << std::endl;
            return 1;
        }
    }
    return 0;
}
