// A library of the right file name that lacks the factory export, as a
// broken installation might leave it.
#include "devhub.h"

extern "C" __attribute__((visibility("default"))) OrvResult CreateSomethingElse() { return 0; }
