#pragma once

#include "imaging/files/AdaImage.h"

#include <cstdint>
#include <string>

namespace vz {

// The node record before each entry of a multiple-image file: kind 1 announces an
// image entry, kind 2 refers to an entry stored elsewhere in the file by name and
// entry ID, kind 0 ends the sequence.
struct TNode {
    std::uint8_t Kind = 1;
    std::string Text; // carried by references, unused
    std::string Name;
    std::string EntryID;
};

// An ADA file whose entries are preceded by nodes, so that images can be taken one
// after another with NextImage. Writing adds a kind-1 node before every entry.
class TAdaMultiImage : public TAdaImage {
public:
    // Writes the node and the entry (an empty bitmap writes neither).
    void AddImage(const std::string& name, const std::string& entryID) override;
    // Writes a node of any kind; a kind-1 node then serves the next AddImage.
    void WriteNode(const TNode& node);

    // Reads the next node and decodes what it announces into the bitmap: the entry
    // that follows (kind 1) or the referenced entry, searched from the first entry
    // (kind 2). Kind 0, the end of the file included, decodes nothing. When the file
    // did not open as an ADA file the result is kind 0 and the bitmap is empty.
    TNode NextImage();

protected:
    void RewindIfNeeded() override;
    bool PrepareFind() override;
    bool ToNextEntry() override;

private:
    TNode ReadNode();

    bool nodeWritten_ = false;
    bool nodePending_ = false;
};

} // namespace vz
