#include "engine/ai/NavMeshSurface.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

namespace {

constexpr int kMaxPolys = 512;
constexpr int kMaxCorners = 256;
// The most cells along one side of the build grid; larger areas get coarser cells.
constexpr float kMaxCells = 1500.f;

std::vector<NavMeshSurface*>& Registry() {
    static std::vector<NavMeshSurface*> surfaces;
    return surfaces;
}

struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;

    void AddBox(Vector3 c, Quaternion r, Vector3 h) {
        static const int faces[6][4] = {
            {0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3},
        };
        int base = static_cast<int>(verts.size() / 3);
        Vector3 corner[8];
        for (int i = 0; i < 8; ++i) {
            Vector3 l{(i & 4) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 1) ? h.z : -h.z};
            corner[i] = c + r * l;
            verts.insert(verts.end(), {corner[i].x, corner[i].y, corner[i].z});
        }
        for (const auto& f : faces) {
            // Recast takes a face as walkable from its winding: wind every face to face outwards.
            Vector3 mid = (corner[f[0]] + corner[f[1]] + corner[f[2]] + corner[f[3]]) * 0.25f;
            Vector3 n = Vector3::Cross(corner[f[1]] - corner[f[0]], corner[f[2]] - corner[f[0]]);
            bool outward = Vector3::Dot(n, mid - c) > 0.f;
            int a = f[0], b = outward ? f[1] : f[3], d = f[2], e = outward ? f[3] : f[1];
            tris.insert(tris.end(), {base + a, base + b, base + d, base + a, base + d, base + e});
        }
    }
};

}  // namespace

struct NavMeshSurface::Data {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    Bounds bounds;
    ~Data() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

NavMeshSurface::NavMeshSurface() { Registry().push_back(this); }
NavMeshSurface::~NavMeshSurface() { std::erase(Registry(), this); }

std::vector<NavMeshSurface*> NavMeshSurface::ActiveSurfaces() {
    std::vector<NavMeshSurface*> out;
    for (NavMeshSurface* s : Registry())
        if (s->hasData() && s->isActiveAndEnabled()) out.push_back(s);
    return out;
}

bool NavMeshSurface::hasData() const { return data_ != nullptr; }
void NavMeshSurface::RemoveData() { data_.reset(); }
Bounds NavMeshSurface::navMeshBounds() const { return data_ ? data_->bounds : Bounds{}; }

bool NavMeshSurface::BuildNavMesh() {
    RemoveData();
    Bounds volume(transform()->TransformPoint(center), Vector3::Scale(size, transform()->lossyScale()));
    Geometry geo;
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    std::vector<BoxCollider*> boxes = collectObjects == CollectObjects::Children
                                          ? GetComponentsInChildren<BoxCollider>()
                                          : FindObjectsOfType<BoxCollider>();
    for (BoxCollider* box : boxes) {
        GameObject* go = box->gameObject();
        if (!box->enabled() || box->isTrigger || box->attachedRigidbody() || !((layerMask >> go->layer) & 1)) continue;
        Bounds b = box->bounds();
        if (collectObjects == CollectObjects::Volume && !b.Intersects(volume)) continue;
        Transform* t = go->transform();
        Collider::Shape s = box->WorldShape(t->lossyScale());
        geo.AddBox(t->position() + t->rotation() * s.offset, t->rotation(), s.halfExtents);
        Vector3 bl = b.min(), bh = b.max();
        lo = {std::min(lo.x, bl.x), std::min(lo.y, bl.y), std::min(lo.z, bl.z)};
        hi = {std::max(hi.x, bh.x), std::max(hi.y, bh.y), std::max(hi.z, bh.z)};
    }
    if (geo.tris.empty()) return false;
    if (collectObjects == CollectObjects::Volume) {
        Vector3 vl = volume.min(), vh = volume.max();
        lo = {std::max(lo.x, vl.x), std::max(lo.y, vl.y), std::max(lo.z, vl.z)};
        hi = {std::min(hi.x, vh.x), std::min(hi.y, vh.y), std::min(hi.z, vh.z)};
    }
    hi.y += agentHeight;  // room to stand on the highest top

    rcConfig cfg{};
    float span = std::max(hi.x - lo.x, hi.z - lo.z);
    cfg.cs = std::max(voxelSize, span / kMaxCells);
    cfg.ch = std::max(0.05f, cfg.cs * 0.5f);
    cfg.walkableSlopeAngle = agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8;
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.f;
    cfg.detailSampleMaxError = cfg.ch;
    const float bmin[3] = {lo.x, lo.y, lo.z}, bmax[3] = {hi.x, hi.y, hi.z};
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    int nv = static_cast<int>(geo.verts.size() / 3), nt = static_cast<int>(geo.tris.size() / 3);
    std::vector<unsigned char> areas(nt, 0);
    std::unique_ptr<rcHeightfield, decltype(&rcFreeHeightField)> solid(rcAllocHeightfield(), rcFreeHeightField);
    std::unique_ptr<rcCompactHeightfield, decltype(&rcFreeCompactHeightfield)> chf(rcAllocCompactHeightfield(),
                                                                                   rcFreeCompactHeightfield);
    std::unique_ptr<rcContourSet, decltype(&rcFreeContourSet)> cset(rcAllocContourSet(), rcFreeContourSet);
    std::unique_ptr<rcPolyMesh, decltype(&rcFreePolyMesh)> pmesh(rcAllocPolyMesh(), rcFreePolyMesh);
    std::unique_ptr<rcPolyMeshDetail, decltype(&rcFreePolyMeshDetail)> dmesh(rcAllocPolyMeshDetail(),
                                                                             rcFreePolyMeshDetail);
    bool ok = rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    if (ok) {
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nv, geo.tris.data(), nt, areas.data());
        ok = rcRasterizeTriangles(&ctx, geo.verts.data(), nv, geo.tris.data(), areas.data(), nt, *solid,
                                  cfg.walkableClimb);
    }
    if (ok) {
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
             rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
             rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
             rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
             rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
             rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    }
    if (!ok || pmesh->npolys == 0) {
        Debug::LogWarning("NavMeshSurface " + gameObject()->name + ": nothing walkable to build on");
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = agentHeight;
    params.walkableRadius = agentRadius;
    params.walkableClimb = agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navSize)) return false;
    auto data = std::make_unique<Data>();
    data->mesh = dtAllocNavMesh();
    data->query = dtAllocNavMeshQuery();
    if (!data->mesh || dtStatusFailed(data->mesh->init(navData, navSize, DT_TILE_FREE_DATA))) {
        dtFree(navData);
        return false;
    }
    if (dtStatusFailed(data->query->init(data->mesh, 2048))) return false;
    data->filter.setIncludeFlags(1);
    Vector3 blo{pmesh->bmin[0], pmesh->bmin[1], pmesh->bmin[2]}, bhi{pmesh->bmax[0], pmesh->bmax[1], pmesh->bmax[2]};
    data->bounds = Bounds((blo + bhi) * 0.5f, bhi - blo);
    data_ = std::move(data);
    return true;
}

bool NavMeshSurface::SamplePosition(Vector3 near, Vector3& onMesh, float maxDistance) const {
    if (!data_) return false;
    const float c[3] = {near.x, near.y, near.z};
    const float ext[3] = {maxDistance, maxDistance * 2.f, maxDistance};
    dtPolyRef ref = 0;
    float p[3];
    if (dtStatusFailed(data_->query->findNearestPoly(c, ext, &data_->filter, &ref, p)) || !ref) return false;
    Vector3 found{p[0], p[1], p[2]};
    if (Vector3(found.x - near.x, 0, found.z - near.z).magnitude() > maxDistance) return false;
    onMesh = found;
    return true;
}

bool NavMeshSurface::CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners, float snap) const {
    corners.clear();
    if (!data_) return false;
    const float ext[3] = {snap, snap * 2.f, snap};
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    dtPolyRef startRef = 0, endRef = 0;
    float sp[3], ep[3];
    dtNavMeshQuery& q = *data_->query;
    if (dtStatusFailed(q.findNearestPoly(a, ext, &data_->filter, &startRef, sp)) || !startRef) return false;
    if (dtStatusFailed(q.findNearestPoly(b, ext, &data_->filter, &endRef, ep)) || !endRef) return false;
    dtPolyRef polys[kMaxPolys];
    int npolys = 0;
    dtStatus st = q.findPath(startRef, endRef, sp, ep, &data_->filter, polys, &npolys, kMaxPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // A partial path ends short of the goal: the two are not connected.
    if (polys[npolys - 1] != endRef) return false;
    float straight[kMaxCorners * 3];
    int n = 0;
    if (dtStatusFailed(q.findStraightPath(sp, ep, polys, npolys, straight, nullptr, nullptr, &n, kMaxCorners)))
        return false;
    for (int i = 0; i < n; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    return !corners.empty();
}

}  // namespace engine
