// The projective map from a card's rectangle to its marked quad, and the card's orientations.

#include "engine/AutoLut.h"

#include <cmath>
#include <utility>

namespace tintrel {

bool Homography::fromQuads(const Quad& from, const Quad& to, Homography& out)
{
    // x' (h6 x + h7 y + 1) = h0 x + h1 y + h2 and y' (h6 x + h7 y + 1) = h3 x + h4 y + h5, two rows per corner.
    double m[8][9] = {};
    for (int i = 0; i < 4; ++i) {
        const double x = from[i].x, y = from[i].y, xp = to[i].x, yp = to[i].y;
        double* rx = m[2 * i];
        double* ry = m[2 * i + 1];
        rx[0] = x, rx[1] = y, rx[2] = 1, rx[6] = -xp * x, rx[7] = -xp * y, rx[8] = xp;
        ry[3] = x, ry[4] = y, ry[5] = 1, ry[6] = -yp * x, ry[7] = -yp * y, ry[8] = yp;
    }
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 8; ++row)
            if (std::abs(m[row][col]) > std::abs(m[pivot][col]))
                pivot = row;
        if (!(std::abs(m[pivot][col]) >= 1e-12))
            return false;
        if (pivot != col)
            std::swap(m[pivot], m[col]);
        for (int row = 0; row < 8; ++row) {
            if (row == col)
                continue;
            const double f = m[row][col] / m[col][col];
            for (int k = col; k < 9; ++k)
                m[row][k] -= f * m[col][k];
        }
    }
    for (int i = 0; i < 8; ++i)
        out.h[i] = m[i][8] / m[i][i];
    out.h[8] = 1;
    return true;
}

bool Homography::inverse(Homography& out) const
{
    const double a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7], l = h[8];
    const double c00 = e * l - f * k, c01 = f * g - d * l, c02 = d * k - e * g;
    const double det = a * c00 + b * c01 + c * c02;
    if (!(std::abs(det) >= 1e-18))
        return false;
    const double adj[9] = {c00,           c * k - b * l, b * f - c * e, c01,          a * l - c * g,
                           c * d - a * f, c02,           b * g - a * k, a * e - b * d};
    for (int i = 0; i < 9; ++i)
        out.h[i] = adj[i] / det;
    return true;
}

int orientCorner(int o, int i)
{
    return (o & 4) ? (o - i) & 3 : (o + i) & 3;
}

Quad orientQuad(const Quad& q, int o)
{
    Quad r;
    for (int i = 0; i < 4; ++i)
        r[i] = q[orientCorner(o, i)];
    return r;
}

} // namespace tintrel
