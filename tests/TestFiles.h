#pragma once
// Shared file helpers of the tests: reading a whole file, a private temporary
// folder per test, and the public corpus beside the repository.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kivora::testing {

// The public documents for trying the program, in ../shared/corpus beside the repository.
inline std::filesystem::path corpusDir() { return KIVORA_CORPUS; }

// The whole file's bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder for every test, named after the test suite's tag and the
// process, removed afterwards (read and write permissions restored first).
class TempFolderTest : public ::testing::Test {
protected:
    explicit TempFolderTest(std::string tag) : tag_(std::move(tag)) {}

    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) / ("kivora-" + tag_ + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }

    // Writes a file into the folder (an absolute name is taken as it is) and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = dir_ / name;
        writeFile(p, bytes);
        return p.string();
    }
    static std::string read(const std::filesystem::path& path) { return readFile(path); }

    std::filesystem::path dir_;

private:
    std::string tag_;
};

} // namespace kivora::testing
