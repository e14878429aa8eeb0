"""Models for the Python tests, read from the documents in tests/data/models."""

import pathlib

from vorel.core import Model

MODELS = pathlib.Path(__file__).resolve().parents[1] / "data" / "models"


def text(name):
    return (MODELS / f"{name}.json").read_text()


def load(name):
    return Model.deserialize(text(name))
