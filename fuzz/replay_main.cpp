// Runs every file of the given corpus directories (or the given files) once through a fuzz
// target's entry point: the seeds, and every crash a fuzzing run found, stay tests.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A path that is no directory, or does not exist, comes back as it is, so that a missing file
// fails in readFile and is not passed over. A directory that cannot be opened gives an empty list.
std::vector<std::string> inputsOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {path};
    std::vector<std::string> files;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
    while (dirent* entry = dir ? readdir(dir.get()) : nullptr) {
        // Skips hidden files along with the entries for the directory itself and its parent.
        if (entry->d_name[0] != '.')
            files.push_back(path + "/" + entry->d_name);
    }
    // readdir promises no order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), fclose);
    if (!file)
        return false;
    // The caller passes the same vector for each file.
    bytes.clear();
    uint8_t chunk[4096];
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + count);
    return true;
}

}  // namespace

// Stops at the first unreadable input.
int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    int played = 0;
    std::vector<uint8_t> bytes;
    for (int i = 1; i < argc; ++i) {
        for (const std::string& path : inputsOf(argv[i])) {
            if (!readFile(path, bytes)) {
                fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++played;
        }
    }
    printf("%d inputs played\n", played);
    // A run that played nothing fails, so an empty corpus cannot pass for success.
    return played > 0 ? 0 : 1;
}
