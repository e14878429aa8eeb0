import math

import pytest

from vorel.core import Solid
from vorel.core.modeling import heal, solids

from modeling_support import vertex_points


@pytest.fixture
def block():
    return solids.block(1, 2, 3)


def report_contents(report):
    return (report.changes, report.skipped, report.iterations)


def test_clean_block_heals_to_a_copy_in_a_new_model(block):
    before = block.model.serialize()
    result = heal.solid(block)
    assert isinstance(result.solid, Solid)
    assert result.report.changes == 0
    assert result.report.iterations >= 1
    assert result.solid.model is not block.model
    assert result.solid.model.solids() == [result.solid]
    assert sorted(vertex_points(result.solid.model)) == sorted(vertex_points(block.model))
    assert block.model.serialize() == before


def test_omitted_and_default_options_heal_alike(block):
    omitted = heal.solid(block)
    defaults = heal.solid(block, heal.HealingOptions())
    keyword = heal.solid(shape=block, options=None)
    assert report_contents(omitted.report) == report_contents(defaults.report) == report_contents(keyword.report)
    assert omitted.solid.model.serialize() == defaults.solid.model.serialize()


def test_result_reads_give_new_objects_with_equal_contents(block):
    result = heal.solid(block)
    assert result.report is not result.report
    assert report_contents(result.report) == report_contents(result.report)
    assert result.solid is not result.solid
    assert result.solid == result.solid


def test_skips_read_as_cell_and_reason(block):
    skipped = heal.solid(block).report.skipped
    assert skipped
    for text in skipped:
        cell, reason = text.split(": ")
        assert cell.startswith(("Edge(EdgeKey(", "Vertex(VertexKey("))
        assert reason in {"NotRemovable", "NotBetweenTwoCells", "SurfacesNotJoinable", "CurvesNotJoinable",
                          "PeriodicSurface", "WouldUnboundFace", "LoopWouldSplit", "NotOuterLoop",
                          "MissingGeometry", "PcurveNotJoinable", "Unregistered"}


def test_zero_iterations_fail_without_a_fixed_point(block):
    with pytest.raises(ValueError) as raised:
        heal.solid(block, heal.HealingOptions(max_iterations=0))
    assert str(raised.value) == "healing did not reach a fixed point within 0 iterations"


@pytest.mark.parametrize("make", [lambda: solids.block(1, 1, 1), lambda: solids.torus(2, 1),
                                  lambda: solids.cylinder(1, 2)])
@pytest.mark.parametrize("tolerance", [math.nan, -1.0, 0.0])
def test_odd_tolerances_end_in_skips_or_a_fixed_point(make, tolerance):
    options = heal.HealingOptions(linear_tolerance=tolerance, angular_tolerance=tolerance)
    result = heal.solid(make(), options)
    assert result.report.changes == 0
    assert result.solid.model.solids() == [result.solid]


def test_iteration_limits_past_the_counter_are_accepted(block):
    class Count:
        def __index__(self):
            return 2**40

    for limit in (2**40, 2**64 - 1, Count()):
        assert heal.solid(block, heal.HealingOptions(max_iterations=limit)).report.changes == 0


def test_seams_only_and_flags_off_leave_a_clean_solid(block):
    for options in (heal.HealingOptions.seams_only(),
                    heal.HealingOptions(False, False, False, False, 1e-6, 1e-6, 3)):
        result = heal.solid(block, options)
        assert result.report.changes == 0


@pytest.mark.parametrize(
    ("call", "kind", "text"),
    [
        (lambda: heal.HealingOptions(remove_seams="x"), TypeError,
         "argument 'remove_seams': 'str' object cannot be converted to 'bool'"),
        (lambda: heal.HealingOptions(1), TypeError,
         "argument 'remove_redundant_vertices': 'int' object cannot be converted to 'bool'"),
        (lambda: heal.HealingOptions(linear_tolerance="a"), TypeError, None),
        (lambda: heal.HealingOptions(max_iterations=1.5), TypeError, None),
        (lambda: heal.HealingOptions(max_iterations=-1), OverflowError, None),
        (lambda: heal.HealingOptions(max_iterations=2**64), OverflowError, None),
        (lambda: heal.HealingOptions(tolerance=1), TypeError,
         "HealingOptions() got an unexpected keyword argument 'tolerance'"),
        (lambda: heal.HealingReport(), TypeError, "No constructor defined for HealingReport"),
        (lambda: heal.HealingResult(), TypeError, "No constructor defined for HealingResult"),
        (lambda: heal.solid(solids.block(1, 1, 1).model.faces()[0]), TypeError,
         "argument 'shape': 'Face' object cannot be converted to 'Solid'"),
        (lambda: heal.solid(solids.block(1, 1, 1), "options"), TypeError,
         "argument 'options': 'str' object cannot be converted to 'HealingOptions'"),
        (lambda: heal.solid(), TypeError, "solid() missing 1 required positional argument: 'shape'"),
    ],
)
def test_argument_refusals(call, kind, text):
    with pytest.raises(kind) as raised:
        call()
    assert type(raised.value) is kind
    if text is not None:
        assert str(raised.value) == text
    elif kind is TypeError:
        assert str(raised.value).startswith("argument '")


def test_classes_members_and_signatures():
    assert heal.__all__ == ["HealingOptions", "HealingReport", "HealingResult", "solid"]
    for cls in (heal.HealingOptions, heal.HealingReport, heal.HealingResult):
        assert cls.__module__ == "vorel.modeling.heal"
    assert heal.HealingOptions.__text_signature__ == (
        "(remove_redundant_vertices=True, remove_redundant_edges=True, remove_seams=True, "
        "remove_filled_inner_loops=True, linear_tolerance=None, angular_tolerance=None, max_iterations=16)")
    assert heal.HealingOptions.seams_only.__text_signature__ == "()"
    assert heal.solid.__text_signature__ == "(shape, options=None)"
