// Level envelopes per pixel column: the map repaints on every poll while the host plays, so the
// levels are reduced to one maximum per column in a single pass instead of being drawn per hop.

#include "ui/look/map/TakeLayers.h"

#include <algorithm>
#include <cmath>

namespace gw::ui::map
{
using Level = GainwrightProcessor::View::Level;

Envelopes envelopesFor (const std::vector<Level>& levels, const gw::GainCurve* curve, std::int32_t hop,
                        double viewStart, double viewEnd, int cols, float width)
{
    Envelopes e;
    cols = std::max (cols, 0);
    e.before.assign ((size_t) cols + 1, -200.0f);
    e.after.assign ((size_t) cols + 1, -200.0f);

    const double span = std::max (viewEnd - viewStart, 1.0e-9);
    const auto firstHop = (std::int64_t) std::floor (viewStart);
    auto it = std::lower_bound (levels.begin(), levels.end(), firstHop,
                                [] (const Level& l, std::int64_t h) { return l.hopIndex < h; });
    std::size_t hint = 0;
    for (; it != levels.end() && (double) it->hopIndex <= viewEnd; ++it)
    {
        const auto c = (int) (((double) it->hopIndex - viewStart) / span * (double) width);
        if (c < 0 || c > cols)
            continue;
        float g = 0.0f;
        if (curve != nullptr)
            g = curve->gainDbAt (it->hopIndex * (std::int64_t) hop + (std::int64_t) hop / 2, hint);
        e.before[(size_t) c] = std::max (e.before[(size_t) c], it->db);
        e.after[(size_t) c] = std::max (e.after[(size_t) c], it->db + g);
    }

    // Zoomed in past one hop a column, the columns between hops carry the last hop's values on,
    // so the envelope does not fall apart into spikes.
    if ((double) cols / span > 1.0)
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
