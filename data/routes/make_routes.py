#!/usr/bin/env python3
"""Lays out every catalogue route's world as JSON beside this script, one file per mother scene.

The road runs north (+z) from the source terminal to the destination terminal with a gentle
sideways wave; its length along the lanes matches the route's catalogue distance. It is cut into
the route's sub-scenes in order; each sub-scene carries the road nodes and ground slabs of its
stretch, and its streaming volume overlaps its neighbours' so the next one streams in before the
last one goes. Output is deterministic: run again after a catalogue change.
"""
import json
import math
from pathlib import Path

HERE = Path(__file__).resolve().parent
CATALOG = HERE.parent / "catalog" / "terminals.json"

NODE_SPACING = 100.0     # metres between road nodes
LANE_OFFSET = 1.75       # lane centre from the road centre
ROAD_WIDTH = 14.0
WAVE_AMPLITUDE = 60.0
WAVE_LENGTH = 2400.0
VOLUME_OVERLAP = 200.0   # how far a streaming volume reaches past its stretch at each end
SOURCE_STOP_AT = 120.0   # road distance of the source stop from the spawn
TERMINAL_LENGTH = 400.0  # the start terminal's own ground, in the mother scene
PASSENGERS = 6
CITY_LIMIT_KMH = 50      # inside the terminals
ROAD_LIMIT_KMH = 80


def wave(z, length):
    # Flat at both terminals so the stops stand on straight road.
    fade = min(1.0, z / 600.0, max(0.0, length - z) / 600.0)
    return WAVE_AMPLITUDE * fade * math.sin(2 * math.pi * z / WAVE_LENGTH)


def centre_line(length):
    """Points every NODE_SPACING of arc length, solved by fine stepping along z."""
    pts = [(0.0, 0.0)]
    step, z, arc, target = 0.5, 0.0, 0.0, NODE_SPACING
    x_prev = wave(0.0, length * 1.01)
    span = length * 1.01
    while target <= length + 1e-6:
        z2 = z + step
        x2 = wave(z2, span)
        seg = math.hypot(x2 - x_prev, step)
        if arc + seg >= target:
            f = (target - arc) / seg
            pts.append((round(x_prev + (x2 - x_prev) * f, 3), round(z + step * f, 3)))
            target += NODE_SPACING
        arc += seg
        z, x_prev = z2, x2
    if math.hypot(pts[-1][0], pts[-1][1]) and abs(len(pts) - 1 - length / NODE_SPACING) > 1e-6:
        raise SystemExit("road length does not divide into nodes")
    return pts


def heading(pts, i):
    a = pts[max(i - 1, 0)]
    b = pts[min(i + 1, len(pts) - 1)]
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def right_of(pts, i, d):
    h = math.radians(heading(pts, i))
    x, z = pts[i]
    return (round(x + math.cos(h) * d, 3), round(z - math.sin(h) * d, 3))


def along(pts, dist):
    i = min(int(dist // NODE_SPACING), len(pts) - 2)
    f = (dist - i * NODE_SPACING) / NODE_SPACING
    (x1, z1), (x2, z2) = pts[i], pts[i + 1]
    return (x1 + (x2 - x1) * f, z1 + (z2 - z1) * f), i


def box(centre, size, yaw=0.0):
    return {"center": [round(c, 3) for c in centre], "size": [round(s, 3) for s in size], "yaw": round(yaw, 3)}


def offset_point(x, z, h_deg, d):
    h = math.radians(h_deg)
    return (round(x + math.cos(h) * d, 3), round(z - math.sin(h) * d, 3))


def stop_block(stop_id, pts, dist):
    (x, z), i = along(pts, dist)
    h = heading(pts, i)
    hr = math.radians(h)
    lane = offset_point(x, z, h, LANE_OFFSET)
    kerb = offset_point(x, z, h, ROAD_WIDTH / 2 + 2)
    # The bus stops with its middle on the stop point; its front door is 4.5 m further on.
    door_x, door_z = kerb[0] + math.sin(hr) * 4.5, kerb[1] + math.cos(hr) * 4.5
    passengers, drops = [], []
    for k in range(PASSENGERS):
        off = (k - (PASSENGERS - 1) / 2) * 1.5
        passengers.append([round(door_x + math.sin(hr) * off, 3), 0.0, round(door_z + math.cos(hr) * off, 3)])
    for k in range(3):
        far = offset_point(x, z, h, ROAD_WIDTH / 2 + 8 + k * 4)
        drops.append([far[0], 0.0, far[1]])
    return {
        "id": stop_id,
        "roadMeters": round(dist, 3),
        "volume": box((lane[0], 1.5, lane[1]), (8.0, 3.0, 24.0), h),
        "passengers": passengers,
        "dropPoints": drops,
        # From the road's edge out past the farthest drop point, so every walk stays on it.
        "walkway": box((kerb[0] + math.cos(hr) * 8, -0.5, kerb[1] - math.sin(hr) * 8), (20.0, 1.0, 30.0), h),
    }


def build(terminal, route):
    length = route["distance"] * 1000.0
    pts = centre_line(length)
    nodes = [{"x": p[0], "z": p[1]} for p in pts]
    names = route["subScenesNames"]
    n = len(names)
    cut = [length * k / n for k in range(n + 1)]
    sub_scenes = []
    for k, name in enumerate(names):
        lo, hi = cut[k], cut[k + 1]
        first = int(lo // NODE_SPACING)
        last = int(math.ceil(hi / NODE_SPACING))
        slabs = []
        for i in range(first, min(last, len(pts) - 1)):
            (x1, z1), (x2, z2) = pts[i], pts[i + 1]
            yaw = math.degrees(math.atan2(x2 - x1, z2 - z1))
            slabs.append(box(((x1 + x2) / 2, -0.5, (z1 + z2) / 2), (ROAD_WIDTH, 1.0, NODE_SPACING + 4.0), yaw))
        xs = [p[0] for p in pts[first:last + 1]]
        vlo, vhi = max(lo - VOLUME_OVERLAP, -VOLUME_OVERLAP), hi + VOLUME_OVERLAP
        volume = box(((min(xs) + max(xs)) / 2, 10.0, (vlo + vhi) / 2),
                     (max(xs) - min(xs) + 2 * ROAD_WIDTH + 40.0, 40.0, vhi - vlo))
        sub_scenes.append({"name": name, "fromMeters": round(lo, 3), "toMeters": round(hi, 3),
                           "firstNode": first, "lastNode": min(last, len(pts) - 1),
                           "ground": slabs, "volume": volume})
    # A side road of every middle cut is barred unless the sub-scene is on the route: the
    # barricade bears the sub-scene's name and stands beside the road.
    barricades = []
    for k, name in enumerate(names[1:], start=1):
        (x, z), i = along(pts, cut[k])
        side = right_of(pts, i, ROAD_WIDTH / 2 + 25)
        barricades.append({"name": name, "center": [side[0], 1.0, side[1]]})
    lanes = [
        {"name": "outbound", "offset": LANE_OFFSET, "direction": 1},
        {"name": "inbound", "offset": -LANE_OFFSET, "direction": -1},
    ]
    speed = [CITY_LIMIT_KMH if (i * NODE_SPACING < TERMINAL_LENGTH or
                                i * NODE_SPACING > length - TERMINAL_LENGTH) else ROAD_LIMIT_KMH
             for i in range(len(pts) - 1)]
    spawn_lane = right_of(pts, 0, LANE_OFFSET)
    spawn = {"position": [spawn_lane[0], 1.0, spawn_lane[1] + 10.0], "yaw": 0.0}
    missions = []
    for k in range(2):
        (x, z), i = along(pts, length * (k + 1) / 3)
        lane = right_of(pts, i, LANE_OFFSET)
        missions.append({"start": {"position": [lane[0], 1.0, lane[1]], "yaw": round(heading(pts, i), 3)},
                         "end": [round(pts[-1][0], 3), 0.0, round(pts[-1][1], 3)]})
    world = {
        "motherSceneName": route["motherSceneName"],
        "terminalId": terminal["terminalId"],
        "terminalName": terminal["terminalName"],
        "routeId": route["routeId"],
        "routeName": route["routeName"],
        "roadMeters": length,
        "nodeSpacing": NODE_SPACING,
        "roadWidth": ROAD_WIDTH,
        "lanes": lanes,
        "nodes": nodes,
        "speedLimitKmh": speed,
        "spawn": {"Career": spawn, "FreeRoaming": spawn, "Other": spawn},
        "missions": missions,
        "multiplayer": [{"position": [spawn_lane[0] + (k % 2) * -3.5, 1.0, spawn_lane[1] + 10.0 + 14.0 * (k // 2)],
                         "yaw": 0.0} for k in range(10)],
        "terminalGround": box((0.0, -0.5, TERMINAL_LENGTH / 2 - 40.0), (60.0, 1.0, TERMINAL_LENGTH + 80.0)),
        "terminalZones": [
            {"terminalId": terminal["terminalId"], "volume": box((0.0, 3.0, 60.0), (40.0, 8.0, 150.0))},
        ],
        "sourceStop": stop_block(terminal["terminalId"], pts, SOURCE_STOP_AT),
        "destinationStop": dict(stop_block(route["routeId"], pts, length - 60.0), subScene=names[-1]),
        "subScenes": sub_scenes,
        "barricades": barricades,
        "blockers": [{"center": [round(pts[-1][0], 3), 1.0, round(pts[-1][1] + 30.0, 3)],
                      "open": [{"startTerminal": terminal["terminalId"], "endTerminals": [route["routeId"]]}]}],
    }
    world["crossings"] = level_crossings(pts, length, names, cut)
    return world


CROSSING_RAIL_REACH = 60.0   # how far the train's rails run out on each side of the road
CROSSING_CLEARANCE = 300.0   # no crossing this close to a stop


def level_crossings(pts, length, names, cut):
    """One level crossing in the middle of every sub-scene whose middle is clear of both stops:
    the rails cross the road square to it, the train runs from one end of them to the other."""
    out = []
    for k, name in enumerate(names):
        dist = (cut[k] + cut[k + 1]) / 2
        if dist < SOURCE_STOP_AT + CROSSING_CLEARANCE or dist > length - 60.0 - CROSSING_CLEARANCE:
            continue
        (x, z), i = along(pts, dist)
        h = heading(pts, i)
        out.append({
            "subScene": name,
            "roadMeters": round(dist, 3),
            "center": [round(x, 3), 0.0, round(z, 3)],
            "yaw": round(h, 3),
            "railFrom": list(offset_point(x, z, h, -CROSSING_RAIL_REACH)),
            "railTo": list(offset_point(x, z, h, CROSSING_RAIL_REACH)),
        })
    return out


FERRY_TERMINALS = ("qel",)  # terminals with a ferry crossing in their harbour
FERRY_LANE_X = LANE_OFFSET   # straight on from the spawn, clear of the road's first bend
FERRY_LENGTH = 24.0
FERRY_WIDTH = 10.0
FERRY_CROSSING = 80.0        # from dock to dock
FERRY_FEE = 900              # coins, paid at either landing
FERRY_RETURN_SIDE = 9.0      # the far landing's lane, beside the ferry's line on the wide far pier


def ferry_crossing(terminal, world):
    """A ferry across the harbour north of the start terminal: a pier straight ahead of the spawn,
    the ferry docked at it, open water, and a pier with an island ground at the far landing. Each
    landing has the volume where its fee is paid and knows both docks."""
    if terminal["terminalId"] not in FERRY_TERMINALS:
        return
    ground_end = world["terminalGround"]["center"][2] + world["terminalGround"]["size"][2] / 2
    x = FERRY_LANE_X
    pier_a = (ground_end, ground_end + 40.0)
    dock_a = pier_a[1] + FERRY_LENGTH / 2
    dock_b = dock_a + FERRY_CROSSING
    pier_b = (dock_b + FERRY_LENGTH / 2, dock_b + FERRY_LENGTH / 2 + 60.0)
    world["ferries"] = [{
        "name": "HarbourFerry",
        "deck": [FERRY_WIDTH, 1.0, FERRY_LENGTH],
        "docks": [{"position": [x, 0.0, dock_a], "yaw": 0.0}, {"position": [x, 0.0, dock_b], "yaw": 0.0}],
        "piers": [box((x, -0.5, sum(pier_a) / 2), (FERRY_WIDTH, 1.0, pier_a[1] - pier_a[0])),
                  box((x, -0.5, sum(pier_b) / 2), (30.0, 1.0, pier_b[1] - pier_b[0]))],
        # The far landing takes its fee on the pier's return side, off the straight line a bus
        # drives when it comes off the ferry, so an arrival is not asked for the way back.
        "landings": [box((x, 1.5, pier_a[0] + 20.0), (FERRY_WIDTH - 2.0, 3.0, 12.0)),
                     box((x - FERRY_RETURN_SIDE, 1.5, pier_b[0] + 12.0), (FERRY_WIDTH - 2.0, 3.0, 12.0))],
        "water": box((x, -3.0, (pier_a[1] + pier_b[0]) / 2), (50.0, 1.0, pier_b[0] - pier_a[1] + 40.0)),
        "landingNames": [terminal["terminalName"] + " Ferry", "Harbour Island Ferry"],
        "fee": FERRY_FEE,
    }]


EVENTS = HERE.parent / "season" / "events.json"
EVENT_MISSION_METERS = 160.0  # how far before its route's end a seasonal event's mission starts


def add_event_missions(world, catalog, terminal, route):
    """A seasonal event's position in the events list is its mission's index in its own route's
    scene: there the mission starts a short drive before the end of the road."""
    if not EVENTS.exists():
        return
    t = catalog["terminals"].index(terminal)
    r = terminal["availableRoutes"].index(route)
    pts = [(n["x"], n["z"]) for n in world["nodes"]]
    for i, event in enumerate(json.loads(EVENTS.read_text())["events"]):
        if (event["terminalIndex"], event["routeIndex"]) != (t, r):
            continue
        while len(world["missions"]) <= i:
            world["missions"].append(world["missions"][-1])
        _, k = along(pts, world["roadMeters"] - EVENT_MISSION_METERS)
        lane = right_of(pts, k, LANE_OFFSET)
        world["missions"][i] = {"start": {"position": [lane[0], 1.0, lane[1]], "yaw": round(heading(pts, k), 3)},
                                "end": world["missions"][i]["end"]}
# Road expenses and services. The services panel is on every route; the toll plaza, the fuel pump
# and the car wash stand on the routes named here, soon after the source terminal.
ROAD_SERVICE_PRICES = {"emergencyFuelCost": 2000, "trafficRestCost": 1500, "normalWashCost": 800,
                       "specialWashCost": 2500}
ROAD_SERVICE_ROUTES = {
    "ArdenmoorToCostavel": {
        "tollPlazas": [{"name": "Ardenmoor Ring", "fee": 1200, "roadMeters": 180.0}],
        "fuelPumps": [{"name": "Ardenmoor Fuel", "roadMeters": 250.0}],
        "carWashes": [{"name": "Ardenmoor Wash", "roadMeters": 320.0, "normalWashCost": 600,
                       "specialWashCost": 1800, "machineOnDuration": 20.0}],
    },
}


def road_services(world, pts):
    """The route's road expenses and services, each in the sub-scene of its stretch of road."""
    def sub_scene_at(dist):
        for sub in world["subScenes"]:
            if sub["fromMeters"] <= dist < sub["toMeters"]:
                return sub["name"]
        return world["subScenes"][-1]["name"]

    def on_lane(dist, length_along, height=4.0):
        (x, z), i = along(pts, dist)
        h = heading(pts, i)
        if dist < TERMINAL_LENGTH:
            # On the terminal's forecourt the zone spans its whole ground, straight across.
            return box((0.0, height / 2, z), (56.0, height, length_along)), (x, z), 0.0
        return box((x, height / 2, z), (ROAD_WIDTH, height, length_along), h), (x, z), h

    layout = dict(ROAD_SERVICE_ROUTES.get(world["motherSceneName"], {}))
    out = {"repairService": dict(ROAD_SERVICE_PRICES), "tollPlazas": [], "fuelPumps": [], "carWashes": []}
    for plaza in layout.get("tollPlazas", []):
        volume, (x, z), h = on_lane(plaza["roadMeters"], 6.0)
        # The pole stands just past the volume on its right edge and swings down across it.
        kerb = (volume["center"][0] + volume["size"][0] / 2, volume["center"][2] + volume["size"][2] / 2 + 1.0)
        out["tollPlazas"].append({"name": plaza["name"], "fee": plaza["fee"], "roadMeters": plaza["roadMeters"],
                                  "subScene": sub_scene_at(plaza["roadMeters"]), "volume": volume,
                                  "pole": [kerb[0], 1.2, kerb[1]], "yaw": round(h, 3)})
    for pump in layout.get("fuelPumps", []):
        volume, _, h = on_lane(pump["roadMeters"], 6.0)
        out["fuelPumps"].append({"name": pump["name"], "roadMeters": pump["roadMeters"],
                                 "subScene": sub_scene_at(pump["roadMeters"]), "volume": volume})
    for wash in layout.get("carWashes", []):
        entrance, _, _ = on_lane(wash["roadMeters"], 4.0)
        machine, _, _ = on_lane(wash["roadMeters"] + 25.0, 6.0)
        out["carWashes"].append({"name": wash["name"], "roadMeters": wash["roadMeters"],
                                 "subScene": sub_scene_at(wash["roadMeters"]), "entrance": entrance,
                                 "machine": machine, "normalWashCost": wash["normalWashCost"],
                                 "specialWashCost": wash["specialWashCost"],
                                 "machineOnDuration": wash["machineOnDuration"]})
    return out


FREE_ROAM_METERS = 6000.0  # the length of a free-roam world's road


def build_free_roam(catalog, scene, entries):
    """A free-roam mother scene: the terminal and its road as a career route lays them out, with
    one sub-scene per entry that names it as its default. Streaming follows the chosen career
    route's list, so no free-roam slice streams: each default sub-scene carries the whole road."""
    first = entries[0]
    terminal = next((t for t in catalog["terminals"] if t["terminalId"] == first["terminalId"]),
                    {"terminalId": first["terminalId"], "terminalName": first["terminalName"]})
    names = []
    for e in entries:
        if e["defaultSubScene"] not in names:
            names.append(e["defaultSubScene"])
    route = {"routeId": first["routeId"], "routeName": first["terminalName"], "motherSceneName": scene,
             "distance": FREE_ROAM_METERS / 1000.0, "subScenesNames": names}
    world = build(terminal, route)
    whole = [g for sub in world["subScenes"] for g in sub["ground"]]
    last = len(world["nodes"]) - 1
    for sub in world["subScenes"]:
        sub.update(fromMeters=0.0, toMeters=world["roadMeters"], firstNode=0, lastNode=last, ground=whole)
    # No slice streams, so the crossings stand in the mother scene.
    for crossing in world["crossings"]:
        crossing["subScene"] = ""
    return world


def main():
    catalog = json.loads(CATALOG.read_text())
    written = set()
    for terminal in catalog["terminals"]:
        for route in terminal["availableRoutes"]:
            world = build(terminal, route)
            ferry_crossing(terminal, world)
            add_event_missions(world, catalog, terminal, route)
            world["roadServices"] = road_services(world, centre_line(route["distance"] * 1000.0))
            out = HERE / (route["motherSceneName"] + ".json")
            out.write_text(json.dumps(world, separators=(",", ":")) + "\n")
            written.add(out.name)
    free_roam = {}
    for external in catalog.get("externalTerminal", []):
        for entry in external["route"]:
            free_roam.setdefault(entry["mainSceneName"], []).append(dict(entry, terminalId=external["terminalId"]))
    for scene, entries in free_roam.items():
        out = HERE / (scene + ".json")
        world = build_free_roam(catalog, scene, entries)
        world["roadServices"] = road_services(world, centre_line(world["roadMeters"]))
        out.write_text(json.dumps(world, separators=(",", ":")) + "\n")
        written.add(out.name)
    for old in HERE.glob("*.json"):
        if old.name not in written:
            old.unlink()


if __name__ == "__main__":
    main()
