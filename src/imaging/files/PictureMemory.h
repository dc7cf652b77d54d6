#pragma once

namespace vz {

// Pictures are large blocks that come and go with every load and save (a 24-megapixel
// photo takes 72 MB as a picture and 96 MB as a bitmap). By default the C library
// hands every such block back to the system when it is freed, so the next picture
// pays again for fresh, zeroed pages, which costs more than decoding a JPEG. Each
// program calls this once at start: freed picture memory then stays in the process
// (up to a bound) and is reused by the next picture.
void KeepPictureMemoryForReuse();

} // namespace vz
