// The music recipes: any text is a recipe or a refusal naming the file.
#include "tools/synth/Recipe.h"
#include "tests/fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    (void)synth::ParseRecipe(fuzz::Text(data, size), "fuzz.json");
    return 0;
}
