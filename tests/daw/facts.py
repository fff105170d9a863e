"""What `grux-host info --json` says about a plug-in, for the real-host
checks: its parameters by name, and each one's values in its own units and
normalised (as VST3 hosts hold them), converted by the facts given."""

import json
import math
import subprocess


class Parameter:
    def __init__(self, facts):
        self.facts = facts
        self.id, self.name = facts["id"], facts["name"]
        self.minimum, self.maximum = facts["minimum"], facts["maximum"]
        self.skew, self.step, self.steps = facts["skew"], facts["step"], facts["steps"]
        self.choices = facts["choices"]
        self.default = facts["default"]["plain"]
        self.default_normalised = facts["default"]["normalised"]
        self.bypass = facts["bypass"]

    @property
    def symbol(self):
        """An LV2 control port's symbol: its ID without JUCE's "sym:"."""
        return self.id.split(":", 1)[1] if self.id.startswith("sym:") else self.id

    def rounded(self, value):
        """A value as the plug-in takes it: on the nearest step, written with
        no more decimals than the step has."""
        if self.step is None:
            return value
        steps = math.floor((value - self.minimum) / self.step + 0.5)
        decimals = max(0, -math.floor(math.log10(self.step) + 1e-9))
        return round(self.minimum + steps * self.step, decimals)

    def normalised(self, value):
        """The normalised value of a value in the parameter's own units."""
        self._expect_scale()
        proportion = (self.rounded(value) - self.minimum) / (self.maximum - self.minimum)
        return min(1.0, max(0.0, proportion)) ** self.skew

    def plain(self, normalised):
        """The value in the parameter's own units of a normalised value."""
        self._expect_scale()
        value = self.minimum + normalised ** (1.0 / self.skew) * (self.maximum - self.minimum)
        return self.rounded(value)

    def _expect_scale(self):
        if None in (self.minimum, self.maximum, self.skew):
            raise ValueError(f"grux-host cannot tell the scale of '{self.name}': {self.facts}")


class PluginFacts:
    def __init__(self, grux_host, plugin, select=None, env=None):
        command = [grux_host, "info", "--json", "--plugin", plugin] + (["--select", select] if select else [])
        run = subprocess.run(command, capture_output=True, text=True, env=env)
        if run.returncode != 0:
            raise RuntimeError(f"{' '.join(command)}: {run.stderr.strip()}")
        self.json = json.loads(run.stdout)
        self.parameters = [Parameter(p) for p in self.json["parameters"]]
        self.latency = self.json["latencySamples"]

    @property
    def controls(self):
        """Every parameter but the host's bypass."""
        return [p for p in self.parameters if not p.bypass]

    def named(self, name):
        found = [p for p in self.parameters if p.name == name]
        if len(found) != 1:
            raise KeyError(f"{len(found)} parameters named '{name}'")
        return found[0]
