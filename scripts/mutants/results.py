"""What a run found: one row a mutant in a table, the survivors and the score."""

import csv
import os

KILLED, SURVIVED, STILLBORN, TIMEOUT, SAME_CODE = (
    "killed", "survived", "doesn't build", "timed out", "same code")


class Results:
    def __init__(self):
        self.rows = []  # (mutant, outcome, seconds, build, detail)
        self.progress = None  # a file that takes each row as it comes, for a run cut short

    def add(self, mutant, outcome, seconds, build, detail=""):
        row = (mutant, outcome, seconds, build, detail)
        self.rows.append(row)
        if self.progress is not None:
            os.makedirs(os.path.dirname(self.progress), exist_ok=True)
            with open(self.progress, "a", newline="") as f:
                _table(f).writerow(_cells(*row))

    def count(self, outcome):
        return sum(1 for row in self.rows if row[1] == outcome)

    def survivors(self):
        return sorted((row[0] for row in self.rows if row[1] == SURVIVED),
                      key=lambda m: (m.path, m.line, m.column))

    def score(self):
        """Killed or timed out, of those that built and changed the code; None with none."""
        caught = self.count(KILLED) + self.count(TIMEOUT)
        built = caught + self.count(SURVIVED)
        return None if built == 0 else 100.0 * caught / built

    def write_table(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        rows = sorted(self.rows, key=lambda r: (r[0].path, r[0].line, r[0].column, r[0].mutated))
        with open(path, "w", newline="") as f:
            out = _table(f)
            out.writerow(["file", "line", "column", "operator", "outcome", "build", "seconds",
                          "original", "mutated", "detail"])
            for row in rows:
                out.writerow(_cells(*row))


def _table(f):
    return csv.writer(f, delimiter="\t", lineterminator="\n")


def _cells(mutant, outcome, seconds, build, detail):
    """One mutant's row of the table."""
    return [mutant.path, mutant.line, mutant.column, mutant.operator, outcome, build,
            "%.1f" % seconds, mutant.original.strip(), mutant.mutated.strip(), detail]


def survivor_line(mutant):
    return "%s:%d: %s -> %s" % (mutant.path, mutant.line, mutant.original.strip(),
                                mutant.mutated.strip() or "(line deleted)")


def score_line(results):
    score = results.score()
    shown = "n/a" if score is None else ("%.1f" % score).rstrip("0").rstrip(".")
    return "mutation score: %s%% (killed or timed out, of those that built)" % shown
