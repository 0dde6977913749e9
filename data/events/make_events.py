#!/usr/bin/env python3
"""Lays out the event worlds: the tutorial course, the coin event's map and the parking cup's bay.

Writes tutorial.json, coin-event.json and parking-cup.json beside this file. Units are metres,
y up, the bus starting at the origin facing +z unless a spawn says otherwise.
"""
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def box(center, size, yaw=0.0):
    return {"center": list(center), "size": list(size), "yaw": yaw}


def tutorial():
    lane_x = 8.0
    pickup_z, drop_z = 110.0, 180.0
    return {
        "scene": "Tutorial",
        "ground": [box((4, -0.5, 100), (70, 1, 260))],
        "spawn": {"position": [0, 1, 0], "yaw": 0},
        "speedLimitKmh": 30,
        # The way the course is driven: a bend to the stops' lane, then the two stops.
        "path": [
            {"at": [0, 0, 0]},
            {"at": [0, 0, 30]},
            {"at": [4, 0, 50]},
            {"at": [lane_x, 0, 70]},
            {"at": [lane_x, 0, pickup_z], "stop": True},
            {"at": [lane_x, 0, drop_z], "stop": True},
        ],
        "checkpoints": [
            {"kind": "plain", "volume": box((0, 1.5, 30), (10, 6, 6))},
            {"kind": "plain", "volume": box((lane_x, 1.5, 70), (10, 6, 6))},
            {"kind": "pickup", "volume": box((lane_x, 1.5, pickup_z), (8, 6, 18))},
            {"kind": "drop", "volume": box((lane_x, 1.5, drop_z), (8, 6, 18))},
        ],
        "walkways": [
            box((lane_x + 5, 0.1, pickup_z), (3, 0.2, 20)),
            box((lane_x + 5, 0.1, drop_z), (3, 0.2, 20)),
        ],
        "passenger": [lane_x + 5, 0.2, pickup_z + 2],
        "dropPoint": [lane_x + 5.5, 0.2, drop_z + 3],
    }


def coin_event():
    rng = random.Random(2027)
    spots = []
    # A grid of streets every 60 m; the coins lie along them, a little off the middle.
    for i in range(40):
        street = rng.randrange(5)
        along = rng.uniform(-140, 140)
        side = rng.choice((-2.5, 2.5))
        if i % 2 == 0:
            spots.append([round(-120 + street * 60 + side, 2), 1.0, round(along, 2)])
        else:
            spots.append([round(along, 2), 1.0, round(-120 + street * 60 + side, 2)])
    return {
        "scene": "CoinEvent",
        "ground": [box((0, -0.5, 0), (320, 1, 320))],
        "spawn": {"position": [0, 1, -10], "yaw": 0},
        "totalCoins": 25,
        "updateInterval": 3,
        "targetRangeMax": 100,
        "coinSpots": spots,
    }


def parking_cup():
    bay_z = 60.0
    return {
        "scene": "ParkingCup",
        "ground": [box((0, -0.5, 30), (60, 1, 120))],
        "spawn": {"position": [0, 1, 0], "yaw": 0},
        # The bay's reference point stands 4.8 m behind its middle: a bus parked square in the
        # middle of the bay scores full marks.
        "bay": {"volume": box((0, 1.5, bay_z), (4, 4, 14)), "centre": [0, 0.5, bay_z - 4.8]},
        "angleThresholds": [1.0, 5.0],
        "obstacles": [
            box((-3.2, 0.5, bay_z - 4), (0.6, 1, 0.6)),
            box((3.2, 0.5, bay_z - 4), (0.6, 1, 0.6)),
            box((-3.2, 0.5, bay_z + 4), (0.6, 1, 0.6)),
            box((3.2, 0.5, bay_z + 4), (0.6, 1, 0.6)),
            box((0, 0.6, bay_z + 8.5), (6, 1.2, 0.6)),
            box((-6, 0.5, 30), (0.6, 1, 0.6)),
            box((6, 0.5, 38), (0.6, 1, 0.6)),
        ],
    }


def main():
    for name, world in (("tutorial", tutorial()), ("coin-event", coin_event()), ("parking-cup", parking_cup())):
        with open(os.path.join(HERE, name + ".json"), "w") as f:
            json.dump(world, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
