"""A short tour of what vorel offers so far."""

import sys

import vorel.core as core


def main() -> None:
    print("vorel.core loaded from", core.__file__)
    print("members:", ", ".join(core.__all__))
    print("modeling:", ", ".join(core.modeling.__all__))
    print("sys.modules keys:", ", ".join(sorted(k for k in sys.modules if k.startswith("vorel.core."))))


if __name__ == "__main__":
    main()
