// Picture engine and CRC-32.
#pragma once

void InitializeCRC32();
