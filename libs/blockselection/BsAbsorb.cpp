/*
 * Merges text, photo and drawing blocks into a larger block whose widened box encloses them, then
 * closes the gaps in the vector. Holders are tried from the largest down, and passes repeat until
 * one merges nothing, because a holder that has grown may reach further pieces. Rules and frames
 * take no part; a table takes pieces in but is not itself absorbed.
 */
#include "libs/blockselection/BsAbsorb.h"

#include "libs/blockselection/BlockSelection.h"

#include <algorithm>
#include <numeric>

namespace bs {

namespace {

uint64_t Area(const Block& b)
{
    // Edges are included, hence the + 1. The factors are widened first because 65535 by 65535
    // pixels would overflow 32-bit signed arithmetic.
    return uint64_t(b.right - b.left + 1) * uint64_t(b.bottom - b.top + 1);
}

bool CanHold(uint16_t kind)
{
    return kind == KRT9b_KIND_TEXT || kind == KRT9b_KIND_PHOTO || kind == KRT9b_KIND_DRAWING ||
           kind == KRT9b_KIND_TABLE;
}

bool CanJoin(uint16_t kind)
{
    return kind == KRT9b_KIND_TEXT || kind == KRT9b_KIND_PHOTO || kind == KRT9b_KIND_DRAWING;
}

int32_t Margin(const Block& b, int32_t margin)
{
    return b.kind == KRT9b_KIND_TEXT ? std::max<int32_t>(b.lineHeight, margin) : margin;
}

} // namespace

void AbsorbEnclosed(Vector<Block>& blocks, int32_t margin)
{
    // Largest first; the others sorted by their left edge, so each holder looks only at the
    // blocks starting within its reach.
    Vector<uint32_t> bySize(blocks.size()), byLeft(blocks.size());
    std::iota(bySize.begin(), bySize.end(), 0u);
    std::iota(byLeft.begin(), byLeft.end(), 0u);
    std::stable_sort(bySize.begin(), bySize.end(), [&](uint32_t a, uint32_t b) { return Area(blocks[a]) > Area(blocks[b]); });
    std::sort(byLeft.begin(), byLeft.end(), [&](uint32_t a, uint32_t b) { return blocks[a].left < blocks[b].left; });
    Vector<uint8_t> gone(blocks.size(), 0);
    for (bool changed = true; changed;) {
        changed = false;
        for (uint32_t h : bySize) {
            if (gone[h] || !CanHold(blocks[h].kind))
                continue;
            Block& holder = blocks[h];
            const int32_t m = Margin(holder, margin);
            auto from = std::lower_bound(byLeft.begin(), byLeft.end(), holder.left - m,
                                         [&](uint32_t i, int32_t left) { return blocks[i].left < left; });
            for (auto it = from; it != byLeft.end() && blocks[*it].left <= holder.right + m; ++it) {
                Block& piece = blocks[*it];
                // The strict size order keeps two equal blocks from swallowing each other.
                if (*it == h || gone[*it] || !CanJoin(piece.kind) || Area(piece) >= Area(holder))
                    continue;
                // The whole piece must fit: with m = 10 and a holder spanning 100 to 200, a piece
                // from 92 to 210 joins, one ending at 211 does not.
                if (piece.left < holder.left - m || piece.right > holder.right + m || piece.top < holder.top - m ||
                    piece.bottom > holder.bottom + m)
                    continue;
                holder.left = std::min(holder.left, piece.left);
                holder.top = std::min(holder.top, piece.top);
                holder.right = std::max(holder.right, piece.right);
                holder.bottom = std::max(holder.bottom, piece.bottom);
                holder.black += piece.black;
                holder.transitions += piece.transitions;
                gone[*it] = 1;
                changed = true;
            }
        }
    }
    size_t kept = 0;
    // Survivors move forward in their existing order; kept never passes i, so no unread block is
    // overwritten.
    for (size_t i = 0; i < blocks.size(); ++i)
        if (!gone[i])
            blocks[kept++] = blocks[i];
    blocks.resize(kept);
}

} // namespace bs
