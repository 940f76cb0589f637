#!/usr/bin/env bash
# qnst's command line: help and version, usage errors named and told apart by exit code, a file
# that can't be used told apart by why, and JSON whose shape and types don't depend on the bytes
# or the file name. With a third argument, the Windows qnst.exe runs under that runner (Wine).
set -euo pipefail
qnst_program=$1
version=$2
runner=${3:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAILED: $*"; exit 1; }

# Runs qnst with the arguments; leaves its exit code in $rc and its output in out.txt, err.txt.
qnst() {
    rc=0
    if [ -n "$runner" ]; then
        "$runner" "$qnst_program" "$@" >out.raw 2>err.raw || rc=$?
    else
        "$qnst_program" "$@" >out.raw 2>err.raw || rc=$?
    fi
    tr -d '\r' <out.raw >out.txt
    tr -d '\r' <err.raw >err.txt
}
expect() {  # expect CODE WHERE TEXT -- ARGS...: the exit code, and TEXT found in stdout or stderr
    local code=$1 where=$2 text=$3
    shift 4
    qnst "$@"
    [ "$rc" = "$code" ] || fail "qnst $* exited with $rc, not $code: $(cat err.txt)"
    grep -qF -- "$text" "$where.txt" || fail "qnst $*: '$text' not in its $where: $(cat "$where.txt")"
}
expect_all() {  # expect_all CODE WHERE TEXT -- ARGS...: as expect, and TEXT is all of it, one line
    expect "$@"
    [ "$(cat "$2.txt")" = "$3" ] && [ "$(wc -l <"$2.txt")" = 1 ] ||
        fail "qnst ${*:5}: its $2 is not the one line '$3': $(od -c "$2.txt")"
}

mkdir folder
qnst new good.qnst
[ "$rc" = 0 ] || fail "qnst new: $(cat err.txt)"
# Into a file or a pipe, both builds end their lines with LF alone.
qnst show good.qnst
! grep -q $'\r' out.raw || fail "qnst wrote CR LF line ends into a file"
qnst show missing.qnst
! grep -q $'\r' err.raw || fail "qnst wrote CR LF line ends into a file (its errors)"
head -c 79 good.qnst >short.qnst
cat good.qnst good.qnst >double.qnst
truncate -s 5G huge.qnst

expect 0 out "Exit codes:" -- --help
expect 0 out "Usage: qnst" -- show --help
expect_all 0 out "qnst $version" -- --version
expect 0 out "80 bytes" -- show "$work/good.qnst"
expect 2 err "--bogus" -- --bogus
expect 2 err "--bogus" -- show --bogus good.qnst
expect 2 err "--frobnicate" -- set good.qnst --frobnicate onOff=1
expect 2 err "a command" --
expect 2 err "frobnicate" -- frobnicate good.qnst
expect 2 err "unknown command 'frob'; the commands are show, new and set" -- frob FILE
expect 2 err "unknown command 'shwo'; did you mean show?" -- shwo good.qnst
# Two edits are a typing mistake, three another word, however long the word.
expect 2 err "unknown option '--allow-nonfinxte'; did you mean --allow-nonfinite?" -- \
    set good.qnst --allow-nonfinxte onOff=1
expect 2 err "unknown option '--allow-nonxxxite'; the options are --help" -- \
    set good.qnst --allow-nonxxxite onOff=1
expect 2 err "FILE is required" -- show
expect 2 err "FILE: is empty" -- show ""
expect 2 err "FIELD=VALUE is required" -- set good.qnst
expect 2 err "not expected: extra.qnst" -- show good.qnst extra.qnst
expect 1 err "can't read missing.qnst: no such file" -- show missing.qnst
expect 1 err "can't read missing.qnst: no such file" -- set missing.qnst onOff=1
expect 1 err "can't read folder: it is a folder" -- show folder
expect 1 err "can't read folder: it is a folder" -- set folder onOff=1
expect 1 err "can't write folder: it is a folder" -- new folder --force
mkfifo pipe.qnst
expect 1 err "can't write pipe.qnst: it is not a regular file; it is unchanged" -- new pipe.qnst --force
expect 1 err "there is no folder" -- new no/such/folder/x.qnst
expect 1 err "holds 5368709120 bytes, not 80" -- set huge.qnst onOff=1
expect 1 out "huge.qnst: 5368709120 bytes  WRONG SIZE" -- show huge.qnst
expect 1 out "double.qnst: 160 bytes  WRONG SIZE" -- show double.qnst

# JSON: the real size as a number, and every field with the same keys and stable types.
qnst show --json huge.qnst
[ "$rc" = 1 ] || fail "show --json accepted a 5 GB file"
[ "$(jq '.size, .sizeOk' out.txt | tr '\n' ' ')" = "5368709120 false " ] ||
    fail "show --json: the size of a 5 GB file: $(cat out.txt)"
qnst show --json short.qnst
[ "$(jq -c '.size, .fields[-1]' out.txt | tr '\n' ' ')" = \
    '79 {"name":"saveToggle","type":"int16","offset":78,"width":2,"present":false,"value":null,"text":null} ' ] ||
    fail "show --json: a field past the end of a 79-byte file: $(cat out.txt)"

# A field the record doesn't have is refused with the name nearest to it, if one is near; a value
# its field can't hold as written is refused, with the field's range: a double that overflows or
# underflows to 0, an infinity or NaN (unless the support case asks for one with
# --allow-nonfinite). Nothing is written.
cp good.qnst before.qnst
expect 1 err "the state record has no field 'decisionheightfeet' (did you mean decisionHeightFeet?); nothing changed" -- \
    set good.qnst decisionheightfeet=100
expect 1 err "the state record has no field 'bogus'; nothing changed" -- set good.qnst onOff=1 bogus=1
expect 1 err "kohlsmanMillibars=1e999 overflows a double" -- set good.qnst kohlsmanMillibars=1e999
grep -qF "from -1.79769e+308 to 1.79769e+308" err.txt || fail "no range: $(cat err.txt)"
expect 1 err "decisionHeightFeet=1e-400 underflows to 0" -- set good.qnst decisionHeightFeet=1e-400
expect 1 err "kohlsmanMillibars=nan is no finite number; --allow-nonfinite writes one" -- \
    set good.qnst onOff=1 kohlsmanMillibars=nan
expect 1 err "decisionHeightFeet=-inf is no finite number" -- set good.qnst decisionHeightFeet=-inf
cmp -s good.qnst before.qnst || fail "a refused qnst set changed the file"
qnst set good.qnst --allow-nonfinite kohlsmanMillibars=nan decisionHeightFeet=-inf \
    sunshadeLeftPos1=1013.25 cap10=-7
[ "$rc" = 0 ] || fail "qnst set: $(cat err.txt)"
qnst show --json good.qnst
[ "$rc" = 0 ] || fail "show --json good.qnst exited with $rc"
values=$(jq -c '[.fields[] | select(.name == "kohlsmanMillibars" or .name == "decisionHeightFeet"
                   or .name == "sunshadeLeftPos1" or .name == "cap10" or .name == "reservedA")
                 | [.name, .value, .text]]' out.txt)
[ "$values" = '[["cap10",-7,"-7"],["reservedA","000000000000","000000000000"],["decisionHeightFeet",null,"-inf"],["kohlsmanMillibars",null,"nan"],["sunshadeLeftPos1",1013.25,"1013.25"]]' ] ||
    fail "show --json: values and texts: $values"
shapes=$(jq -c '[.fields[] | [keys_unsorted, (.value | type), (.text | type), .type]] | unique' out.txt)
[ "$shapes" = '[[["name","type","offset","width","present","value","text"],"null","string","double"],[["name","type","offset","width","present","value","text"],"number","string","double"],[["name","type","offset","width","present","value","text"],"number","string","int16"],[["name","type","offset","width","present","value","text"],"string","string","bytes"]]' ] ||
    fail "show --json: field shapes: $shapes"
[ "$(jq -c '[.file, .fileBytes, (.size | type)]' out.txt)" = \
    '["good.qnst",[103,111,111,100,46,113,110,115,116],"number"]' ] ||
    fail "show --json: file and size: $(cat out.txt)"

if [ -z "$runner" ]; then
    # A name that isn't UTF-8 (Linux names are bytes): the JSON stays valid UTF-8 and the name's
    # bytes all come back. How Wine hands bytes like these to a Windows program is its own affair.
    odd=$(printf 'a\xe9\xc3(\xf0\x9f\x98\x80"\\\x01.qnst')
    cp good.qnst "$odd"
    qnst show --json "$odd"
    [ "$rc" = 0 ] || fail "show --json on an odd name: $(cat err.txt)"
    iconv -f UTF-8 -t UTF-8 out.txt >/dev/null || fail "show --json printed bytes that aren't UTF-8"
    [ "$(jq -c '.fileBytes' out.txt)" = "[$(printf '%s' "$odd" | od -An -v -tu1 | xargs | tr ' ' ',')]" ] ||
        fail "show --json: fileBytes is not the name: $(cat out.txt)"
    [ "$(jq -r '.file' out.txt)" = "$(printf 'a\xef\xbf\xbd\xef\xbf\xbd(\xf0\x9f\x98\x80"\\\x01.qnst')" ] ||
        fail "show --json: file is not the name with U+FFFD for each stray byte: $(jq .file out.txt)"

    # A file the user may not read is told from a missing one. Root reads everything, so qnst
    # runs as nobody here.
    chmod 755 "$work"
    cp good.qnst refused.qnst
    chmod 000 refused.qnst
    if ! setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
        echo "SKIPPED: can't run as an unprivileged user"
        exit 77
    fi
    # qnst may find its libraries in the build folder: a checkout in a folder closed to others
    # (as `mktemp -d` makes one) keeps the unprivileged user from starting it at all.
    if ! setpriv --reuid=65534 --regid=65534 --clear-groups "$qnst_program" --version \
        >/dev/null 2>&1; then
        echo "SKIPPED (every earlier check held): user 65534 can't start $qnst_program from its build folder"
        exit 77
    fi
    rc=0
    setpriv --reuid=65534 --regid=65534 --clear-groups "$qnst_program" show refused.qnst \
        2>err.txt || rc=$?
    [ "$rc" = 1 ] && grep -qF "can't read refused.qnst: permission denied" err.txt ||
        fail "show on an unreadable file: $rc $(cat err.txt)"

    # A folder that takes no new file: no file is made, and qnst says why; the user's own file
    # there is written in place, and qnst says so.
    mkdir closed
    cp good.qnst closed/mine.qnst
    chown -R 65534:65534 closed
    chmod 555 closed
    as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$qnst_program" "$@"; }
    rc=0
    as_nobody new closed/new.qnst 2>err.txt || rc=$?
    [ "$rc" = 1 ] && grep -qF "can't write closed/new.qnst: its folder takes no new file (Permission denied); no file was made" err.txt ||
        fail "new in a closed folder: $rc $(cat err.txt)"
    chmod 444 closed/mine.qnst
    rc=0
    as_nobody set closed/mine.qnst cap10=3 2>err.txt || rc=$?
    [ "$rc" = 1 ] && grep -qF "can't write closed/mine.qnst: it can't be opened for writing (Permission denied); it is unchanged" err.txt ||
        fail "set on a read-only file: $rc $(cat err.txt)"
    chmod 644 closed/mine.qnst
    rc=0
    as_nobody set closed/mine.qnst cap10=3 2>err.txt || rc=$?
    [ "$rc" = 0 ] && grep -qF "closed/mine.qnst written in place, not replaced in one step: its folder takes no new file (Permission denied)" err.txt ||
        fail "set in a closed folder: $rc $(cat err.txt)"
    chmod 755 closed
fi
echo "qnst command line: all checks held"
