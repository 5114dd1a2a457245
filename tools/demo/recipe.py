"""A recipe: the steps that make one archive member. Its signature (the steps' command lines,
the Python steps' names, arguments and module source, the input files' bytes) decides whether
the member must be made again."""
import hashlib
import inspect
import subprocess

# ImageMagick options that keep a PNG the same bytes from run to run: no time chunks, no
# profiles or comments.
PNG_FIXED = ["-strip", "-define", "png:exclude-chunk=date,time,tIME,zTXt,tEXt,iTXt",
             "+set", "date:create", "+set", "date:modify"]


class Python:
    """A step done in Python: func(out, *args)."""

    def __init__(self, func, *args):
        self.func = func
        self.args = args

    def signature(self):
        module = inspect.getmodule(self.func)
        source = inspect.getsource(module) if module else ""
        return "py:%s:%r:%s" % (self.func.__name__, self.args, hashlib.sha256(source.encode()).hexdigest())


class Asset:
    """One member: archive ("system", "script", "sound"), member path, steps.

    A step is a Python step or a command line (a list of words) in which "{out}" is the member's
    file, "{tmp}" a scratch folder of its own and "{dep:NAME}" the file of another member."""

    def __init__(self, archive, member, steps, deps=(), inputs=()):
        self.archive = archive
        self.member = member
        self.steps = steps
        self.deps = list(deps)
        self.inputs = list(inputs)

    @property
    def name(self):
        return "%s/%s" % (self.archive, self.member)

    def signature(self):
        parts = [self.name]
        for step in self.steps:
            parts.append(step.signature() if isinstance(step, Python) else "\0".join(step))
        for path in self.inputs:
            with open(path, "rb") as f:
                parts.append(hashlib.sha256(f.read()).hexdigest())
        return "\n".join(parts)

    def run(self, out, tmp, deps):
        def expand(word):
            word = word.replace("{out}", out).replace("{tmp}", tmp)
            while "{dep:" in word:
                start = word.index("{dep:")
                end = word.index("}", start)
                word = word[:start] + deps[word[start + 5:end]] + word[end + 1:]
            return word

        for step in self.steps:
            if isinstance(step, Python):
                step.func(out, *[expand(a) if isinstance(a, str) else a for a in step.args])
            else:
                try:
                    result = subprocess.run([expand(w) for w in step], stdout=subprocess.PIPE,
                                            stderr=subprocess.STDOUT)
                except FileNotFoundError:
                    raise RuntimeError("%s: the program %s is missing (run.sh installs it)" % (self.name, step[0]))
                if result.returncode != 0:
                    raise RuntimeError("%s: %s failed:\n%s" % (self.name, step[0], result.stdout.decode(errors="replace")))
