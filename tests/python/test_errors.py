import pytest

from vorel.core import _testing


def test_internal_failures_raise_the_panic_exception():
    with pytest.raises(BaseException) as error:
        _testing.fail("frame directions are parallel")
    panic = type(error.value)
    assert panic.__name__ == "PanicException"
    assert not issubclass(panic, Exception)
    assert str(error.value) == "frame directions are parallel"


def test_memory_exhaustion_and_stray_exceptions_do_not_unwind_into_python():
    with pytest.raises(MemoryError):
        _testing.fail("bad_alloc")
    with pytest.raises(BaseException) as error:
        _testing.fail("stray")
    assert type(error.value).__name__ == "PanicException"


def test_unsigned_arguments_refuse_negative_values():
    with pytest.raises(OverflowError):
        _testing.nurbs_curve(-1, [(0, 0, 0, 1)], [0, 1])
    with pytest.raises(TypeError, match="^argument 'degree': "):
        _testing.nurbs_curve(1.5, [(0, 0, 0, 1)], [0, 1])


def test_operation_errors_become_value_errors():
    with pytest.raises(ValueError, match="knot"):
        _testing.nurbs_curve(3, [(0, 0, 0, 1)] * 4, [0, 0, 0, 1, 1, 1, 1])
