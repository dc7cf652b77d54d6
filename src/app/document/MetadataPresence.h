#pragma once

#include <string>

namespace vz {

// Which kinds of metadata a picture file carries, as the window caption names them.
struct TMetadataPresence {
    bool Exif = false;    // an EXIF block with at least one tag
    bool Iptc = false;    // IPTC datasets in the Photoshop resource segment
    bool Comment = false; // a non-empty JPEG comment segment
};

// Walks the segment headers of a JPEG file (found by its content, not its name) up
// to the start of the image data and asks the EXIF and IPTC libraries about the
// segments that carry their data. Other files, unreadable files and broken segment
// structures report what was found before the break; nothing here throws.
TMetadataPresence ReadMetadataPresence(const std::string& fileName);

} // namespace vz
