/*
 * Fills a PNG sequence: every frame's name is fixed up front for the folder, write stores each
 * encoded frame at the next index, and finish commits the whole set at once.
 */
#include "snapshot/FrameSink.h"

#include "snapshot/Snapshot.h"

namespace kelvane::snapshot {
namespace {

std::vector<std::string> frameNames(int frames) {
    std::vector<std::string> names;
    for (int tick = 0; tick < frames; ++tick)
        names.push_back(sequenceFrameName(tick, frames));
    return names;
}

} // namespace

PngSequenceWriter::PngSequenceWriter(const std::string& dir, int frames)
    : folder_(dir, frameNames(frames), isSequenceFrameName) {}

void PngSequenceWriter::write(const Image& frame) { folder_.write(next_++, encodePng(frame)); }

void PngSequenceWriter::finish() { folder_.commit(); }

} // namespace kelvane::snapshot
