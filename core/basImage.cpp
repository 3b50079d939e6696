#include "core/basImage.h"

// Stand-in until the CRC-32 engine exists.
void InitializeCRC32() {}
