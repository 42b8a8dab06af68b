// ippcheck: examines image-processing parameter files.
//   ippcheck [--product CODE]... [--quiet] FILE...
// Lists what each file holds and every fault found; exits 0 when all files are sound, 1 when
// one is not, 2 on a usage or read error. --product asks that every module carry a block for
// that product code (padded with blanks to 16 characters).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/ippbuild/Checker.h"

namespace {

int Usage()
{
    std::cerr << "usage: ippcheck [--product CODE]... [--quiet] FILE...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    ippcheck::Options options;
    bool quiet = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--product" && i + 1 < argc) {
            options.products.push_back(argv[++i]);
            if (options.products.back().size() > 16) {
                std::cerr << "ippcheck: a product code has at most 16 characters\n";
                return 2;
            }
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty())
        return Usage();

    int status = 0;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cerr << path << ": cannot be read\n";
            return 2;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        if (in.bad()) {
            std::cerr << path << ": cannot be read\n";
            return 2;
        }
        const ippcheck::Report report = ippcheck::Check(bytes, options);
        if (!quiet)
            for (const std::string& line : report.listing)
                std::cout << path << ": " << line << "\n";
        for (const std::string& problem : report.problems)
            std::cerr << path << ": error: " << problem << "\n";
        if (!report.ok())
            status = 1;
    }
    return status;
}
