#!/usr/bin/env python3
"""Documents that attack the viewer, made at run time, and a runner that opens each one.

  hostile.py generate DIR [--large]
  hostile.py run KIVORA [--large] [--sanitized] [--only NAME ...]

Every document is opened twice: `kivora --dump` (the window built offscreen, its contents
printed) and `kivora --screenshot` (the window offscreen, painted). Each run has guards
that are not speed claims: a CPU-time limit and a wall-clock timeout that catch a hang, and
an address-space ceiling set with setrlimit that catches runaway allocation. A run passes when the program ends by
itself within both guards (no signal, no sanitizer report), when a marker file that a
document points at never shows up in the output, and, for documents that must be refused,
when the window's errors or messages say so.
"""
import base64
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

# A hang is caught twice: by a CPU-time limit (RLIMIT_CPU, blind to a busy machine) and by a
# wall-clock timeout for a process that blocks. The two largest documents get more of both.
TIMEOUT_SECONDS = 600
CPU_SECONDS = 120
LARGE_TIMEOUT_SECONDS = 1800
LARGE_CPU_SECONDS = 600
MEMORY_CEILING = 6 << 30       # RLIMIT_AS in a normal build
# ASan cannot start under RLIMIT_AS (its shadow memory is reserved up front): its own RSS limit
# stands in, higher by what shadow, redzones and quarantine add.
ASAN_MEMORY_CEILING = 10 << 30
MARKER = "KIVORA-MARKER-7Q4Z-MUST-STAY-UNREAD"

UBL_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"\n'
            ' xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"\n'
            ' xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2">\n'
            '  <cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>\n'
            '  <cbc:ID>HOSTILE-1</cbc:ID>\n'
            '  <cbc:IssueDate>2024-01-31</cbc:IssueDate>\n'
            '  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>\n')
UBL_TAIL = '</Invoice>\n'


def attachment(f, name, write_payload):
    f.write(('  <cac:AdditionalDocumentReference>\n    <cbc:ID>1</cbc:ID>\n    <cac:Attachment>\n'
             '      <cbc:EmbeddedDocumentBinaryObject mimeCode="application/pdf" filename="%s">' % name).encode())
    write_payload(f)
    f.write(b'</cbc:EmbeddedDocumentBinaryObject>\n    </cac:Attachment>\n  </cac:AdditionalDocumentReference>\n')


def huge_page_pdf():
    """A one-page PDF whose page is 14 400 x 14 400 pt (the largest page PDF allows), with a little drawing."""
    content = b"0 0 1 rg 100 100 14200 14200 re f 1 0 0 rg 7000 7000 400 400 re f\n"
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] /Contents 4 0 R >>",
            b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream"]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    return bytes(out)


def generate(directory, large):
    """Writes the documents into DIRECTORY; returns {name: expectation}."""
    d = directory
    marker = os.path.join(d, "marker.txt")
    with open(marker, "w") as f:
        f.write(MARKER + "\n")
    with open(os.path.join(d, "marker.dtd"), "w") as f:
        f.write('<!ENTITY leak "%s">\n<!ELEMENT Invoice ANY>\n' % MARKER)
    docs = {}

    def write(name, data, expect):
        with open(os.path.join(d, name), "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        docs[name] = expect

    # Billion laughs: ten levels of ten references, 10^9 copies when expanded.
    ents = '<!ENTITY lol0 "lol">\n' + "".join(
        '<!ENTITY lol%d "%s">\n' % (i, ("&lol%d;" % (i - 1)) * 10) for i in range(1, 10))
    write("entity-bomb.xml", '<?xml version="1.0"?>\n<!DOCTYPE Invoice [\n%s]>\n<Invoice><cbc:ID>&lol9;</cbc:ID></Invoice>\n' % ents,
          {"refused": True})
    # External entity and external DTD: the marker file must stay unread.
    write("external-entity.xml",
          '<?xml version="1.0"?>\n<!DOCTYPE Invoice [\n<!ENTITY leak SYSTEM "file://%s">\n]>\n'
          '<Invoice xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">\n'
          '  <cbc:ID>&leak;</cbc:ID>\n  <cbc:Note>&leak;</cbc:Note>\n</Invoice>\n' % marker, {})
    write("external-dtd.xml",
          '<?xml version="1.0"?>\n<!DOCTYPE Invoice SYSTEM "file://%s">\n'
          '<Invoice xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">\n'
          '  <cbc:ID>&leak;</cbc:ID>\n</Invoice>\n' % os.path.join(d, "marker.dtd"), {})
    write("external-parameter-entity.xml",
          '<?xml version="1.0"?>\n<!DOCTYPE Invoice [\n<!ENTITY %% ext SYSTEM "file://%s">\n%%ext;\n]>\n'
          '<Invoice><ID>&leak;</ID></Invoice>\n' % os.path.join(d, "marker.dtd"), {})
    # 1 000 000 elements, each inside the one before.
    write("deep-nesting.xml", '<?xml version="1.0"?>\n' + "<a>" * 1_000_000 + "x" + "</a>" * 1_000_000 + "\n",
          {"refused": True})
    # NUL bytes inside an otherwise sound invoice, and invalid UTF-8 in names and text.
    write("nul-bytes.xml", (UBL_HEAD + '  <cbc:Note>before\0after</cbc:Note>\n\0\0\0\n' + UBL_TAIL).encode(),
          {"refused": True})
    write("invalid-utf8.xml", UBL_HEAD.encode() + b'  <cbc:Note>\xff\xfe\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80</cbc:Note>\n'
          b'  <cbc:N\xc3ote>x</cbc:N\xc3ote>\n' + UBL_TAIL.encode(), {"refused": True})
    # 100 000 attributes on one element.
    write("many-attributes.xml", UBL_HEAD + "  <cbc:Note " + " ".join('a%d="%d"' % (i, i) for i in range(100_000))
          + ">x</cbc:Note>\n" + UBL_TAIL, {})
    # Every element name holds both INVOICE and NAME.
    names = ["INVOICENAME", "cac:InvoiceName", "cbc:NameInvoice", "InvoiceLineName", "PartyNameInvoice"]
    body = "".join('  <%s%d><%sX>INVOICE NAME %d</%sX></%s%d>\n' % (names[i % 5], i, names[(i + 1) % 5], i, names[(i + 1) % 5], names[i % 5], i)
                   for i in range(20_000))
    write("invoice-name-everywhere.xml", '<?xml version="1.0"?>\n<INVOICENAME>\n' + body + '</INVOICENAME>\n', {})
    # A page of 14 400 x 14 400 pt: as a PDF on its own and embedded in an invoice.
    pdf = huge_page_pdf()
    write("huge-page.pdf", pdf, {})
    with open(os.path.join(d, "huge-page-invoice.xml"), "wb") as f:
        f.write(UBL_HEAD.encode())
        attachment(f, "huge.pdf", lambda f: f.write(base64.b64encode(pdf)))
        f.write(UBL_TAIL.encode())
    docs["huge-page-invoice.xml"] = {}

    if large:
        # A 200 MB Base64 attachment on a single line.
        with open(os.path.join(d, "base64-200mb-line.xml"), "wb") as f:
            f.write(UBL_HEAD.encode())
            block = base64.b64encode(pdf + b"\0" * (3 * 1024 * 1024 - len(pdf) % 3))
            def payload(f):
                written = 0
                while written < 200 * 1024 * 1024:
                    f.write(block)
                    written += len(block)
            attachment(f, "long-line.pdf", payload)
            f.write(UBL_TAIL.encode())
        docs["base64-200mb-line.xml"] = {"timeout": LARGE_TIMEOUT_SECONDS, "cpu": LARGE_CPU_SECONDS}
        # An attachment that decodes to 1 GB of zeros, in 76-character lines.
        with open(os.path.join(d, "zeros-1gb.xml"), "wb") as f:
            f.write(UBL_HEAD.encode())
            line = b"A" * 76 + b"\n"              # 57 zero bytes a line
            chunk = line * 16384
            def payload(f):
                f.write(b"\n")
                lines = (1 << 30) // 57 + 1
                full, rest = divmod(lines, 16384)
                for _ in range(full):
                    f.write(chunk)
                f.write(line * rest)
            attachment(f, "zeros.pdf", payload)
            f.write(UBL_TAIL.encode())
        docs["zeros-1gb.xml"] = {"timeout": LARGE_TIMEOUT_SECONDS, "cpu": LARGE_CPU_SECONDS}
    return docs


def run_one(argv, sanitized, env, timeout, cpu):
    """Runs argv under the guards; returns (status, signal, seconds, peak RSS MB, stdout, stderr)."""
    def limits():
        if not sanitized:
            resource.setrlimit(resource.RLIMIT_AS, (MEMORY_CEILING, MEMORY_CEILING))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        resource.setrlimit(resource.RLIMIT_CPU, (cpu, cpu + 5))
    start = time.monotonic()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(argv, stdout=out, stderr=err, preexec_fn=limits, env=env)
        timed_out = False
        deadline = start + timeout
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                proc.kill()
                timed_out = True
                pid, status, usage = os.wait4(proc.pid, 0)
                break
            time.sleep(0.02)
        proc.returncode = 0
        seconds = time.monotonic() - start
        out.seek(0)
        err.seek(0)
        stdout = out.read().decode("utf-8", "replace")
        stderr = err.read().decode("utf-8", "replace")
    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else None
    sig = os.WTERMSIG(status) if os.WIFSIGNALED(status) else None
    return code, sig, timed_out, seconds, usage.ru_maxrss / 1024.0, stdout, stderr, usage.ru_utime + usage.ru_stime


def check(name, expect, mode, result, shot):
    code, sig, timed_out, seconds, rss, stdout, stderr, cpu = result
    faults = []
    if timed_out:
        faults.append("no end within %d s" % expect.get("timeout", TIMEOUT_SECONDS))
    elif sig == signal.SIGXCPU or (sig == signal.SIGKILL and cpu >= expect.get("cpu", CPU_SECONDS)):
        faults.append("CPU time limit of %d s reached" % expect.get("cpu", CPU_SECONDS))
    elif sig is not None:
        faults.append("killed by signal %d" % sig)
    elif code != 0:
        faults.append("exit status %s" % code)
    for marker_place in (stdout, stderr):
        if MARKER in marker_place:
            faults.append("the marker file was read")
    if "ERROR: AddressSanitizer" in stderr or "runtime error:" in stderr:
        faults.append("sanitizer report")
    if mode == "dump" and not faults:
        try:
            snap = json.loads(stdout)
        except ValueError as e:
            faults.append("no JSON snapshot: %s" % e)
            snap = None
        if snap is not None and expect.get("refused"):
            if not (snap.get("errors") or snap.get("messages")):
                faults.append("refused without a message")
    if mode == "screenshot" and not faults and not (os.path.exists(shot) and os.path.getsize(shot) > 0):
        faults.append("no screenshot")
    return faults


def main():
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "generate":
        for name in generate(args[1], "--large" in args):
            print(name)
        return 0
    if len(args) < 2 or args[0] != "run":
        print(__doc__, file=sys.stderr)
        return 2
    kivora = os.path.abspath(args[1])
    large = "--large" in args
    sanitized = "--sanitized" in args
    only = [args[i + 1] for i, a in enumerate(args) if a == "--only" and i + 1 < len(args)]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    if sanitized:
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1:hard_rss_limit_mb=%d" % (ASAN_MEMORY_CEILING >> 20)
        env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    failures = 0
    with tempfile.TemporaryDirectory(prefix="kivora-hostile-") as d:
        env["HOME"] = os.path.join(d, "home")
        os.mkdir(env["HOME"])
        docs = generate(d, large)
        print("%-32s %-10s %8s %8s %8s  %s" % ("document", "mode", "wall s", "CPU s", "peak MB", "result"))
        for name, expect in docs.items():
            if only and name not in only:
                continue
            path = os.path.join(d, name)
            for mode in ("dump", "screenshot"):
                shot = os.path.join(d, name + ".png")
                argv = [kivora, "--dump", path] if mode == "dump" else [kivora, "--screenshot", shot, path]
                result = run_one(argv, sanitized, env, expect.get("timeout", TIMEOUT_SECONDS),
                                 expect.get("cpu", CPU_SECONDS))
                faults = check(name, expect, mode, result, shot)
                if os.path.exists(shot):
                    os.remove(shot)
                print("%-32s %-10s %8.2f %8.2f %8.0f  %s" % (name, mode, result[3], result[7], result[4], "; ".join(faults) or "ok"),
                      flush=True)
                if faults:
                    failures += 1
                    print("  stderr: " + result[6][-2000:].replace("\n", "\n  "), flush=True)
        print("guards: CPU time %d s, wall clock %d s (%d s and %d s for the two largest), address space %d MB%s" %
              (CPU_SECONDS, TIMEOUT_SECONDS, LARGE_CPU_SECONDS, LARGE_TIMEOUT_SECONDS,
               (ASAN_MEMORY_CEILING if sanitized else MEMORY_CEILING) >> 20, " (ASan hard_rss_limit_mb)" if sanitized else " (RLIMIT_AS)"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
