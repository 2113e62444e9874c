// Level envelopes per pixel column: the map repaints on every poll while the host plays, so the
// levels are reduced to one maximum per column in a single pass instead of being drawn per hop.

#include "ui/look/map/TakeLayers.h"

#include "engine/CurveReader.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace gw::ui::map
{
using Level = GainwrightProcessor::View::Level;

Envelopes envelopesFor (const std::vector<Level>& levels, const gw::GainCurve* curve, std::int32_t hop,
                        double viewStart, double viewEnd, int cols, float width, int fromCol, int toCol)
{
    Envelopes e;
    cols = std::max (cols, 0);
    e.before.assign ((size_t) cols + 1, -200.0f);
    e.after.assign ((size_t) cols + 1, -200.0f);

    const double span = std::max (viewEnd - viewStart, 1.0e-9);
    // Only the hops of the columns asked for, and of the columns before them whose values the
    // zoomed-in fill below carries into them; every column of that range comes out as it would
    // for the whole width.
    const bool zoomedIn = (double) cols / span > 1.0;
    const int carried = zoomedIn ? (int) std::ceil ((double) cols / span) : 0;
    fromCol = std::max (0, fromCol - carried - 1);
    toCol = std::min (cols, toCol);
    const double fromHop = viewStart + (double) (fromCol - 1) / std::max ((double) width, 1.0e-9) * span;
    const auto firstHop = (std::int64_t) std::floor (std::max (viewStart, fromHop));
    auto it = std::lower_bound (levels.begin(), levels.end(), firstHop,
                                [] (const Level& l, std::int64_t h) { return l.hopIndex < h; });
    std::optional<gw::CurveReader> reader;
    if (curve != nullptr)
        reader.emplace (*curve);
    for (; it != levels.end() && (double) it->hopIndex <= viewEnd; ++it)
    {
        const auto c = (int) (((double) it->hopIndex - viewStart) / span * (double) width);
        if (c > toCol && c >= 0)
            break;
        if (c < 0 || c > cols)
            continue;
        float g = 0.0f;
        if (reader)
            g = reader->gainDbAt (it->hopIndex * (std::int64_t) hop + (std::int64_t) hop / 2);
        e.before[(size_t) c] = std::max (e.before[(size_t) c], it->db);
        e.after[(size_t) c] = std::max (e.after[(size_t) c], it->db + g);
    }

    // Zoomed in past one hop a column, the columns between hops carry the last hop's values on,
    // so the envelope does not fall apart into spikes.
    if (zoomedIn)
    {
        const int n = (int) std::ceil ((double) cols / span);
        int lastOwn = -1;
        for (int c = 0; c <= cols; ++c)
        {
            if (e.before[(size_t) c] > -199.0f)
                lastOwn = c;
            else if (lastOwn >= 0 && c - lastOwn <= n)
            {
                e.before[(size_t) c] = e.before[(size_t) lastOwn];
                e.after[(size_t) c] = e.after[(size_t) lastOwn];
            }
        }
    }
    return e;
}

std::vector<float> overviewColumns (const std::vector<Level>& levels, double first, double span, int cols)
{
    cols = std::max (cols, 0);
    std::vector<float> columns ((size_t) cols + 1, -200.0f);
    for (const auto& l : levels)
    {
        const auto c = (std::int64_t) std::floor (((double) l.hopIndex - first) / span * (double) cols);
        if (c >= 0 && c <= cols)
            columns[(size_t) c] = std::max (columns[(size_t) c], l.db);
    }
    return columns;
}
} // namespace gw::ui::map
