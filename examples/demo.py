"""A short tour of what vorel offers so far."""

import math
import sys

import vorel.core as core
from vorel.core import Axis, Frame, Point, Rigid, Vector


def main() -> None:
    print("vorel.core loaded from", core.__file__)
    print("members:", ", ".join(core.__all__))
    print("modeling:", ", ".join(core.modeling.__all__))
    print("sys.modules keys:", len([k for k in sys.modules if k.startswith("vorel.core.")]))

    frame = Frame(Point(1, 2, 3), Vector(1, 1, 0), Vector(-1, 1, 0))
    print("frame z_dir:", frame.z_dir, "x_dir:", frame.x_dir)
    local = frame.coordinates_of(Point(2, 3, 3))
    print("local coordinates of (2, 3, 3):", local)

    turn = Rigid.rotation(Axis(Point(0, 0, 0), Vector(0, 0, 1)), math.pi / 2)
    shift = Rigid.translation(Vector(10, 0, 0))
    both = turn.compose(shift)
    print("turn then shift moves (1, 0, 0) to", both.apply(Point(1, 0, 0)))
    print("and back again:", both.inverse().apply(both.apply(Point(1, 0, 0))))

    try:
        Frame(Point(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0))
    except ValueError as error:
        print("refused frame:", error)


if __name__ == "__main__":
    main()
