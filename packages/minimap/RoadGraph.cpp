#include "packages/minimap/RoadGraph.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace minimap {

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

float Flat(engine::Vector3 a, engine::Vector3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

struct Found {};

struct StopAtGoal : boost::default_astar_visitor {
    Vertex goal;
    explicit StopAtGoal(Vertex g) : goal(g) {}
    void examine_vertex(Vertex u, const Graph&) {
        if (u == goal) throw Found{};
    }
};

struct Straight : boost::astar_heuristic<Graph, float> {
    const std::vector<engine::Vector3>* nodes;
    engine::Vector3 goal;
    Straight(const std::vector<engine::Vector3>* n, engine::Vector3 g) : nodes(n), goal(g) {}
    float operator()(Vertex v) const { return Flat((*nodes)[v], goal); }
};

}  // namespace

struct RoadGraph::Impl {
    Graph graph;
    std::vector<engine::Vector3> nodes;
};

RoadGraph::RoadGraph() : impl_(std::make_unique<Impl>()) {}
RoadGraph::~RoadGraph() = default;

int RoadGraph::AddNode(engine::Vector3 position) {
    impl_->nodes.push_back(position);
    boost::add_vertex(impl_->graph);
    return static_cast<int>(impl_->nodes.size() - 1);
}

void RoadGraph::AddEdge(int a, int b, bool oneWay, float length) {
    int n = static_cast<int>(impl_->nodes.size());
    if (a < 0 || b < 0 || a >= n || b >= n) throw std::out_of_range("road graph edge to an unknown node");
    // A* needs weights that never undercut the straight line, or the heuristic misleads it.
    float w = std::max(length >= 0.f ? length : 0.f, Flat(impl_->nodes[a], impl_->nodes[b]));
    boost::add_edge(static_cast<Vertex>(a), static_cast<Vertex>(b), w, impl_->graph);
    if (!oneWay) boost::add_edge(static_cast<Vertex>(b), static_cast<Vertex>(a), w, impl_->graph);
}

std::size_t RoadGraph::nodeCount() const { return impl_->nodes.size(); }
engine::Vector3 RoadGraph::position(int node) const { return impl_->nodes.at(static_cast<std::size_t>(node)); }

int RoadGraph::NearestNode(engine::Vector3 p) const {
    int best = -1;
    float bestD = 0.f;
    for (std::size_t i = 0; i < impl_->nodes.size(); ++i) {
        float d = Flat(impl_->nodes[i], p);
        if (best < 0 || d < bestD) {
            best = static_cast<int>(i);
            bestD = d;
        }
    }
    return best;
}

std::vector<int> RoadGraph::FindPath(int from, int to) const {
    int n = static_cast<int>(impl_->nodes.size());
    if (from < 0 || to < 0 || from >= n || to >= n) return {};
    if (from == to) return {from};
    const Graph& g = impl_->graph;
    std::vector<Vertex> pred(boost::num_vertices(g));
    std::vector<float> dist(boost::num_vertices(g));
    Vertex start = static_cast<Vertex>(from), goal = static_cast<Vertex>(to);
    try {
        boost::astar_search(g, start, Straight(&impl_->nodes, impl_->nodes[to]),
                            boost::predecessor_map(boost::make_iterator_property_map(pred.begin(), boost::get(boost::vertex_index, g)))
                                .distance_map(boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, g)))
                                .visitor(StopAtGoal(goal)));
    } catch (const Found&) {
        std::vector<int> path;
        for (Vertex v = goal;; v = pred[v]) {
            path.push_back(static_cast<int>(v));
            if (v == start) break;
            if (pred[v] == v) return {};  // the chain broke off: not a path after all
        }
        std::reverse(path.begin(), path.end());
        return path;
    }
    return {};
}

std::vector<engine::Vector3> RoadGraph::FindRoute(engine::Vector3 from, engine::Vector3 to) const {
    std::vector<int> nodes = FindPath(NearestNode(from), NearestNode(to));
    if (nodes.empty()) return {};
    std::vector<engine::Vector3> line{from};
    for (int v : nodes) line.push_back(impl_->nodes[v]);
    line.push_back(to);
    return line;
}

float RoadGraph::Length(const std::vector<engine::Vector3>& polyline) {
    float total = 0.f;
    for (std::size_t i = 1; i < polyline.size(); ++i) total += engine::Vector3::Distance(polyline[i - 1], polyline[i]);
    return total;
}

}  // namespace minimap
