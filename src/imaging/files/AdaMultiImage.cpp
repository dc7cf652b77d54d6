/*
 * Adds node records between entries. When writing, AddImage puts a kind-1 node before each entry
 * unless WriteNode has just written one. When reading, the overridden hooks step over nodes while
 * Find walks the entries, and NextImage reads one node at a time and loads what that node names.
 * nodePending_ and usePending_ record that a node, or an entry's ID and name, has already been
 * consumed from the chunk.
 */
#include "imaging/files/AdaMultiImage.h"

namespace vz {

namespace {

constexpr int kVersionRecordSize = 17;
// Entry IDs occupy a 4-byte field, and anything longer read back is cut to 4 characters.
constexpr int kEntryIDField = 4;

} // namespace

void TAdaMultiImage::AddImage(const std::string& name, const std::string& entryID) {
    if (Bitmap().Empty()) return;
    // nodeWritten_ is set only by a kind-1 WriteNode and cleared after each entry, so a caller's
    // node serves exactly one entry.
    if (!nodeWritten_) WriteNode(TNode{});
    TAdaImage::AddImage(name, entryID);
    nodeWritten_ = false;
}

void TAdaMultiImage::WriteNode(const TNode& node) {
    chunk_.WriteInt32(node.Kind);
    // Kinds 0 and 1 are only the 32-bit kind; every other kind also carries text, name and entry
    // ID.
    if (node.Kind != 0 && node.Kind != 1) {
        chunk_.WriteString(node.Text);
        chunk_.WriteString(node.Name);
        chunk_.WriteStringField(node.EntryID, kEntryIDField);
    }
    nodeWritten_ = node.Kind == 1;
}

TNode TAdaMultiImage::ReadNode() {
    TNode node;
    // At the end of the chunk a kind-0 node is returned, and the next search rewinds.
    if (chunk_.AtEnd()) {
        node.Kind = 0;
        rewindNeeded_ = true;
        return node;
    }
    // Only the low byte of the 32-bit value counts, so 0x101 reads as kind 1.
    node.Kind = std::uint8_t(chunk_.ReadInt32() & 0xFF);
    if (node.Kind != 0 && node.Kind != 1) {
        node.Text = chunk_.ReadString();
        node.Name = chunk_.ReadString();
        node.EntryID = chunk_.ReadStringField(kEntryIDField).substr(0, kEntryIDField);
    }
    nodePending_ = true;
    return node;
}

void TAdaMultiImage::RewindIfNeeded() {
    if (!rewindNeeded_) return;
    chunk_.Rewind();
    chunk_.Skip(kVersionRecordSize);
    rewindNeeded_ = false;
    nodePending_ = false;
}

// If NextImage has already read the node or the entry's ID and name, the first entry is already at
// hand. Otherwise nodes are read up to the first kind-1 node.
bool TAdaMultiImage::PrepareFind() {
    if (nodePending_ || usePending_) {
        nodePending_ = false;
        return true;
    }
    return ToNextEntry();
}

// References between entries are skipped; a node of kind 0 ends the entries.
bool TAdaMultiImage::ToNextEntry() {
    for (;;) {
        const TNode node = ReadNode();
        nodePending_ = false;
        if (node.Kind == 1) return true;
        if (node.Kind == 0 || chunk_.AtEnd()) return false;
    }
}

TNode TAdaMultiImage::NextImage() {
    if (!Loaded()) {
        bitmap_ = TPicture{};
        TNode none;
        none.Kind = 0;
        return none;
    }
    TNode node = ReadNode();
    if (node.Kind == 1) {
        pendingID_ = chunk_.ReadID();
        pendingName_ = chunk_.ReadString();
        usePending_ = true;
        node.EntryID = pendingID_;
        node.Name = pendingName_;
        rewindNeeded_ = false;
        // The entry is still skipped, so the read position ends up after it.
        if (node.Name.empty()) { // nothing can be asked for by an empty name
            usePending_ = false;
            nodePending_ = false;
            bitmap_ = TPicture{};
            SkipEntry(node.EntryID);
        } else {
            LoadEntry(node.Name, node.EntryID);
        }
        rewindNeeded_ = true;
    } else if (node.Kind == 2) {
        // Search from the first entry, then carry on after the reference, so that a
        // sequence of nodes is read once whatever the references point at.
        const std::int32_t resume = chunk_.Position();
        rewindNeeded_ = true;
        LoadEntry(node.Name, node.EntryID);
        chunk_.Rewind();
        chunk_.Skip(resume);
        nodePending_ = false;
        usePending_ = false;
        rewindNeeded_ = true;
    }
    return node;
}

} // namespace vz
