#!/usr/bin/env python3
"""Lays out a short copy of one catalogue route's world for the tests that race several game
processes: the same road, terminals and spawn places, cut to a length a test can drive in a
minute. The tests put it in place of the shipped world in a data folder of their own.
Run again after a change of data/routes/make_routes.py.
"""
import json
import sys

sys.dont_write_bytecode = True
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent.parent / "data" / "routes"))
import make_routes  # noqa: E402

TERMINAL, ROUTE = "tal", "vom"
RACE_KM = 1.2


def main():
    catalog = json.loads(make_routes.CATALOG.read_text())
    terminal = next(t for t in catalog["terminals"] if t["terminalId"] == TERMINAL)
    index = next(i for i, r in enumerate(terminal["availableRoutes"]) if r["routeId"] == ROUTE)
    route = terminal["availableRoutes"][index] = dict(terminal["availableRoutes"][index], distance=RACE_KM)
    world = make_routes.build(terminal, route)
    make_routes.ferry_crossing(terminal, world)
    make_routes.add_event_missions(world, catalog, terminal, route)
    world["roadServices"] = make_routes.road_services(world, make_routes.centre_line(RACE_KM * 1000.0))
    out = HERE / (route["motherSceneName"] + ".json")
    out.write_text(json.dumps(world, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
