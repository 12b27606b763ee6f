// The meshes of the image types.
#include "engine/ui/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tilehost::engine {

namespace {
// Quads an image may make before its tiles are enlarged (a tiny tile over a big rect).
constexpr int kMaxTiles = 4096;

// UVs with v growing upwards (the mesh's convention; the canvas flips them for drawing).
struct UvBox {
    // The defaults span the whole texture, which is what an image without a sprite uses.
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

// Divides the sprite's pixel rect by the texture size: x 32 and width 64 in a texture 256 wide
// give u from 0.125 to 0.375.
UvBox OuterUv(const Sprite* sprite)
{
    if (!sprite) return {};
    const float w = static_cast<float>(sprite->GetTexture()->Width());
    const float h = static_cast<float>(sprite->GetTexture()->Height());
    const Rect& r = sprite->GetRect();
    return {r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h};
}

// The outer box moved inwards by the border on each side. Without a sprite it equals the outer
// box.
UvBox InnerUv(const Sprite* sprite)
{
    UvBox uv = OuterUv(sprite);
    if (!sprite) return uv;
    const float w = static_cast<float>(sprite->GetTexture()->Width());
    const float h = static_cast<float>(sprite->GetTexture()->Height());
    const auto& b = sprite->Border();
    return {uv.x0 + b.left / w, uv.y0 + b.bottom / h, uv.x1 - b.right / w, uv.y1 - b.top / h};
}

void AddQuad(VertexHelper& vh, float x0, float y0, float x1, float y1, const UvBox& uv, Color32 c)
{
    // Indices count from the vertices already present, so quads can be appended to one mesh one
    // after another.
    const int start = vh.currentVertCount();
    vh.AddVert({x0, y0, 0}, c, {uv.x0, uv.y0});
    vh.AddVert({x0, y1, 0}, c, {uv.x0, uv.y1});
    vh.AddVert({x1, y1, 0}, c, {uv.x1, uv.y1});
    vh.AddVert({x1, y0, 0}, c, {uv.x1, uv.y0});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Borders in UI units, shrunk in proportion where they do not fit the rect.
void AdjustedBorders(const SpriteBorder& b, float ppu, const Rect& r, float out[4])
{
    // The order left, bottom, right, top is relied on by Sliced and Tiled when they index the
    // result.
    out[0] = b.left / ppu, out[1] = b.bottom / ppu, out[2] = b.right / ppu, out[3] = b.top / ppu;
    const float sx = out[0] + out[2], sy = out[1] + out[3];
    // The sum was taken before scaling, so both sides shrink by one factor. Borders of 30 and 10
    // in a width of 20 become 15 and 5, which leaves no middle.
    if (sx > r.width && sx > 0) out[0] *= r.width / sx, out[2] *= r.width / sx;
    if (sy > r.height && sy > 0) out[1] *= r.height / sy, out[3] *= r.height / sy;
}

// Returns the point where a ray from c leaves the rect, taking the nearest of the edges it heads
// towards. c must lie inside the rect or on its edge.
Vector2 RayToRect(Vector2 c, float angle, const Rect& r)
{
    const float dx = std::cos(angle), dy = std::sin(angle);
    float t = 1e30f;
    // Directions this close to zero count as parallel to the edge. The float cosine of a quarter
    // turn is about -4e-8, not 0; from a point on the left edge it would otherwise hit that edge
    // at distance 0 and collapse the ray.
    constexpr float eps = 1e-6f;
    if (dx > eps) t = std::min(t, (r.x + r.width - c.x) / dx);
    if (dx < -eps) t = std::min(t, (r.x - c.x) / dx);
    if (dy > eps) t = std::min(t, (r.y + r.height - c.y) / dy);
    if (dy < -eps) t = std::min(t, (r.y - c.y) / dy);
    return {c.x + dx * t, c.y + dy * t};
}

// The part of `r` swept from `start` by `sweep` radians (negative: clockwise) around `c`, as a
// fan of triangles from `c`.
void AddSector(VertexHelper& vh, const Rect& r, Vector2 c, float start, float sweep, const UvBox& uv,
               Color32 col)
{
    constexpr float tau = 2 * std::numbers::pi_v<float>;
    // The fan is built in order: centre, first edge point, the corners passed on the way, last
    // edge point.
    std::vector<Vector2> points{c, RayToRect(c, start, r)};
    std::vector<std::pair<float, Vector2>> corners;
    for (Vector2 k : {r.Min(), Vector2{r.x, r.y + r.height}, r.Max(), Vector2{r.x + r.width, r.y}}) {
        // In a quarter fill the centre is itself a corner, and it has no direction from itself.
        if (std::abs(k.x - c.x) < 1e-4f && std::abs(k.y - c.y) < 1e-4f) continue;
        // Measured along the sweep, so ascending order is right for both directions. Clockwise
        // from pi/2, a corner at angle 0 gets pi/2.
        float rel = (std::atan2(k.y - c.y, k.x - c.x) - start) * (sweep < 0 ? -1.0f : 1.0f);
        // fmod keeps the sign of its input, so a turn is added and reduced again: -pi/2 becomes 3
        // pi/2.
        rel = std::fmod(std::fmod(rel, tau) + tau, tau);
        // Corners at either end of the sweep are left out, because the ray points already stand
        // there and would make empty triangles.
        if (rel > 1e-5f && rel < std::abs(sweep) - 1e-5f) corners.emplace_back(rel, k);
    }
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [rel, k] : corners)
        points.push_back(k);
    points.push_back(RayToRect(c, start + sweep, r));
    const int base = vh.currentVertCount();
    for (Vector2 p : points) {
        // UVs follow the position within the whole rect, so the sprite is uncovered in place and
        // not squeezed into the sector.
        const float u = r.width > 0 ? (p.x - r.x) / r.width : 0,
                    v = r.height > 0 ? (p.y - r.y) / r.height : 0;
        vh.AddVert({p.x, p.y, 0}, col, {uv.x0 + (uv.x1 - uv.x0) * u, uv.y0 + (uv.y1 - uv.y0) * v});
    }
    // Every triangle shares the centre. A full Radial360 has 7 points (centre, start, four
    // corners, end) and so 5 triangles.
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i)
        vh.AddTriangle(base, base + i, base + i + 1);
}
} // namespace

void Image::Simple(VertexHelper& vh, const Rect& r) const
{
    AddQuad(vh, r.x, r.y, r.x + r.width, r.y + r.height, OuterUv(GetOverrideSprite().get()), VertexColor());
}

void Image::Sliced(VertexHelper& vh, const Rect& r, bool centre) const
{
    const Sprite* sprite = GetOverrideSprite().get();
    float b[4];
    // The multiplier enlarges the divisor, so a larger value gives thinner borders.
    AdjustedBorders(sprite->Border(), PixelsPerUnit() * GetPixelsPerUnitMultiplier(), r, b);
    const UvBox outer = OuterUv(sprite), inner = InnerUv(sprite);
    const float xs[4] = {r.x, r.x + b[0], r.x + r.width - b[2], r.x + r.width};
    const float ys[4] = {r.y, r.y + b[1], r.y + r.height - b[3], r.y + r.height};
    const float us[4] = {outer.x0, inner.x0, inner.x1, outer.x1};
    const float vs[4] = {outer.y0, inner.y0, inner.y1, outer.y1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1 && !centre) continue;
            // A side without a border, or borders shrunk until they meet, leaves cells with no
            // area.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            AddQuad(vh, xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j], us[i + 1], vs[j + 1]},
                    VertexColor());
        }
}

void Image::Tiled(VertexHelper& vh, const Rect& r) const
{
    const Sprite* sprite = GetOverrideSprite().get();
    if (sprite == nullptr) {
        Simple(vh, r);
        return;
    }
    const float ppu = PixelsPerUnit() * GetPixelsPerUnitMultiplier();
    // Stays zero without a border, so the tiled area below is then the whole rect.
    float b[4] = {0, 0, 0, 0};
    if (HasBorder()) {
        // Corners and edges as in a sliced image; the centre is tiled.
        AdjustedBorders(sprite->Border(), ppu, r, b);
        Sliced(vh, r, false);
        if (!GetFillCenter()) return;
    }
    const UvBox inner = InnerUv(sprite);
    const auto& border = sprite->Border();
    float tileW = (sprite->Size().x - border.left - border.right) / ppu;
    float tileH = (sprite->Size().y - border.bottom - border.top) / ppu;
    const Rect area{r.x + b[0], r.y + b[1], r.width - b[0] - b[2], r.height - b[1] - b[3]};
    if (tileW <= 0 || tileH <= 0 || area.width <= 0 || area.height <= 0) return;
    // Captures the tile size by reference, so each call counts with the enlarged tiles.
    auto tiles = [&] { return std::ceil(area.width / tileW) * std::ceil(area.height / tileH); };
    if (tiles() > kMaxTiles) {
        // Both sides grow, hence the square root: 128 by 128 tiles are 4 times the limit, so the
        // sides double and 64 by 64 remain.
        const float grow = static_cast<float>(std::sqrt(tiles() / kMaxTiles));
        tileW *= grow, tileH *= grow;
        // Rounding up can still leave too many. In a strip one tile high the row count cannot drop
        // below one, so only the columns fall and more growth is needed.
        while (tiles() > kMaxTiles)
            tileW *= 1.05f, tileH *= 1.05f;
    }
    // The small margin stops float rounding from adding a sliver of a tile at the far edge.
    for (float y = area.y; y < area.y + area.height - 1e-4f; y += tileH) {
        const float y1 = std::min(y + tileH, area.y + area.height);
        for (float x = area.x; x < area.x + area.width - 1e-4f; x += tileW) {
            const float x1 = std::min(x + tileW, area.x + area.width);
            // A tile cut off by the edge takes the same share of the UVs. With tiles 48 wide in an
            // area of 100, the third is 4 wide and shows 4/48 of the centre.
            const UvBox uv{inner.x0, inner.y0, inner.x0 + (inner.x1 - inner.x0) * (x1 - x) / tileW,
                           inner.y0 + (inner.y1 - inner.y0) * (y1 - y) / tileH};
            AddQuad(vh, x, y, x1, y1, uv, VertexColor());
        }
    }
}

void Image::Filled(VertexHelper& vh, const Rect& r) const
{
    const float a = GetFillAmount();
    if (a <= 0) return;
    const UvBox uv = OuterUv(GetOverrideSprite().get());
    const int origin = GetFillOrigin();
    const Color32 c = VertexColor();
    constexpr float pi = std::numbers::pi_v<float>;
    // Angles grow counter-clockwise because y points up, so clockwise is negative.
    const float dir = GetFillClockwise() ? -1.0f : 1.0f;
    switch (GetFillMethod()) {
    case FillMethod::Horizontal: {
        // Quad and UVs are cut by the same fraction, so the sprite is revealed, not squashed.
        // Origins other than 1 act as 0.
        const float w = r.width * a, du = (uv.x1 - uv.x0) * a;
        if (origin == 1)
            AddQuad(vh, r.x + r.width - w, r.y, r.x + r.width, r.y + r.height,
                    {uv.x1 - du, uv.y0, uv.x1, uv.y1}, c);
        else
            AddQuad(vh, r.x, r.y, r.x + w, r.y + r.height, {uv.x0, uv.y0, uv.x0 + du, uv.y1}, c);
        return;
    }
    case FillMethod::Vertical: {
        const float h = r.height * a, dv = (uv.y1 - uv.y0) * a;
        if (origin == 1)
            AddQuad(vh, r.x, r.y + r.height - h, r.x + r.width, r.y + r.height,
                    {uv.x0, uv.y1 - dv, uv.x1, uv.y1}, c);
        else
            AddQuad(vh, r.x, r.y, r.x + r.width, r.y + h, {uv.x0, uv.y0, uv.x1, uv.y0 + dv}, c);
        return;
    }
    case FillMethod::Radial90: {
        // Corner, and the low end of its quarter (counter-clockwise order).
        const Vector2 corners[4] = {r.Min(), {r.x, r.y + r.height}, r.Max(), {r.x + r.width, r.y}};
        const float low[4] = {0, -pi / 2, pi, pi / 2};
        // Clockwise starts from the high end of the quarter. At the bottom-left corner that is
        // pi/2, up the left edge, sweeping down to 0 along the bottom.
        const float start = GetFillClockwise() ? low[origin] + pi / 2 : low[origin];
        AddSector(vh, r, corners[origin], start, dir * a * pi / 2, uv, c);
        return;
    }
    case FillMethod::Radial180: {
        const Vector2 centres[4] = {{r.x + r.width / 2, r.y},
                                    {r.x, r.y + r.height / 2},
                                    {r.x + r.width / 2, r.y + r.height},
                                    {r.x + r.width, r.y + r.height / 2}};
        const float inward[4] = {pi / 2, 0, -pi / 2, pi};
        // Starts a quarter turn before the inward direction, so half a fill ends pointing straight
        // in. From the bottom, clockwise, it runs from pi through pi/2 to 0.
        const float start = inward[origin] - dir * pi / 2;
        AddSector(vh, r, centres[origin], start, dir * a * pi, uv, c);
        return;
    }
    case FillMethod::Radial360: {
        // Directions from the centre to the middle of the bottom, right, top and left sides.
        const float starts[4] = {-pi / 2, 0, pi / 2, pi};
        AddSector(vh, r, r.Center(), starts[origin], dir * a * 2 * pi, uv, c);
        return;
    }
    }
}

} // namespace tilehost::engine
