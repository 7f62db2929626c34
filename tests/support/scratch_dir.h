#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace corvane {

// A fresh folder under the system's temporary directory (or the given
// one), removed with everything in it when the test ends.
class ScratchDir {
public:
    explicit ScratchDir(std::string_view prefix, const std::filesystem::path& base =
                                                     std::filesystem::temp_directory_path()) {
        std::random_device entropy;
        path_ =
            base / (std::string(prefix) + std::to_string(entropy()) + std::to_string(entropy()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The file's bytes, or nothing when it does not exist.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace corvane
