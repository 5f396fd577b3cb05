// write_transcript_inputs DIR: the standard inputs of the committed batch transcript as files
// DIR/001.in, DIR/002.in ... in the transcript's order, for a test that runs a built program
// on each (tests/portable/run.sh: the static binary in an empty root).

#include <cstdio>
#include <fstream>
#include <string>

#include "../e2e/TranscriptInputs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_transcript_inputs DIR\n");
        return 2;
    }
    int number = 0;
    for (const std::string& input : rootfind::test::transcriptInputs()) {
        char name[16];
        std::snprintf(name, sizeof name, "/%03d.in", ++number);
        std::ofstream file(std::string(argv[1]) + name, std::ios::binary);
        if (!(file << input)) {
            std::fprintf(stderr, "write_transcript_inputs: cannot write %s%s\n", argv[1], name);
            return 1;
        }
    }
    return 0;
}
