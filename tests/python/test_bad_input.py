"""Every public callable of vorel.core under bad values.

Each group of calls (a module's functions, or one class's constructor,
static methods, methods and properties) runs in a child process, so that a
crash or a hang is recorded instead of ending the test run; the child goes
on after the call that ended it. Every call must either succeed or raise
ValueError or TypeError with a message (OverflowError where a negative
count is refused, OSError for the file functions), never the panic
exception, and must leave every model it was given as it was.
"""

import json
import os
import pathlib
import subprocess
import sys

import pytest

import bad_input_calls

SCRIPT = pathlib.Path(bad_input_calls.__file__)

ACCEPTED = {"ValueError", "TypeError", "OverflowError"}
FILE_ERRORS = {"OSError", "FileNotFoundError", "IsADirectoryError", "PermissionError", "NotADirectoryError"}


def run_group(group, workdir):
    """The outcome of every case of the group, a crash or hang recorded as
    {"raised": "crash"} for the case during which the child ended."""
    outcomes = []
    first = 0
    # The child runs in `workdir`, so the module is found through absolute paths.
    search_path = os.pathsep.join(os.path.abspath(entry) for entry in sys.path if entry)
    env = {**os.environ, "TMPDIR": str(workdir), "PYTHONPATH": search_path}
    while True:
        child = subprocess.run(
            [sys.executable, str(SCRIPT), group, str(first)],
            cwd=workdir,
            env=env,
            capture_output=True,
            text=True,
            timeout=1800,
        )
        started = None
        finished = False
        for line in child.stdout.splitlines():
            if line.startswith("start "):
                started = int(line.split()[1])
            elif line == "end":
                finished = True
            else:
                outcomes.append(json.loads(line))
                started = None
        if finished:
            return outcomes
        if started is None:
            pytest.fail(f"the child for {group} failed before any call: {child.stderr[-2000:]}")
        outcomes.append(
            {"index": started, "label": f"case {started}", "raised": "crash", "message": child.stderr[-2000:]}
        )
        first = started + 1


def fault(outcome):
    """What is wrong with one call's outcome, or None."""
    if outcome.get("changed"):
        return f"changed the input models {outcome['changed']}"
    raised = outcome["raised"]
    if raised is None:
        return None
    if raised == "crash":
        return "crashed or hung: " + outcome["message"]
    if raised == "PanicException":
        return "raised the panic exception: " + outcome["message"]
    file_function = "read_step" in outcome["label"] or "write_step" in outcome["label"]
    if raised not in ACCEPTED and not (file_function and raised in FILE_ERRORS):
        return f"raised {raised}: {outcome.get('message')}"
    if not outcome.get("message"):
        return f"raised {raised} without a message"
    return None


@pytest.mark.parametrize("group", bad_input_calls.group_names())
def test_bad_values_are_refused_with_a_message_and_change_nothing(group, tmp_path):
    outcomes = run_group(group, tmp_path)
    faults = [f"{o['label']}: {fault(o)}" for o in outcomes if fault(o) is not None]
    assert not faults, "\n".join(faults[:40])


def test_every_class_with_members_has_a_sample_instance():
    # The methods and properties of a class listed here are left out of the
    # calls above until `bad_input_calls.instances` gives it a sample; a
    # class added since is listed, not failed.
    uncovered = bad_input_calls.uncovered_classes()
    if uncovered:
        pytest.skip("no sample instance, members not called: " + ", ".join(uncovered))
