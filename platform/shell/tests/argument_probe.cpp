// A program the shell tests start: writes how many arguments it got and its
// first one to the file the environment variable ARGUMENT_PROBE_OUT names.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* out = std::getenv("ARGUMENT_PROBE_OUT");
    if (out == nullptr) return 2;
    std::FILE* file = std::fopen(out, "w");
    if (file == nullptr) return 3;
    std::fprintf(file, "%d\n%s", argc, argc > 1 ? argv[1] : "");
    return std::fclose(file) == 0 ? 0 : 4;
}
