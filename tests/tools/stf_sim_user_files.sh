# Sourced by check_stf_sim_cli.sh and check_stf_sim_wine.sh: stf-sim and the user's own files. A
# scenario file whose name Windows takes for a device is refused, never opened; what a scenario's
# steps would replace or remove in a --workdir is refused before any step, with its name, unless
# --overwrite. Uses the sourcing script's `expect CODE WHERE TEXT -- ARGS...` and `fail`, which
# leave the output in out.txt and err.txt in the current folder.

# device_name_checks OPTION MODULE: each run is `stf-sim OPTION MODULE SCENARIO`.
device_name_checks() {
    local option=$1 module=$2 name
    printf 'load\n' >loads.stf
    mkdir -p sub
    # In any case, with spaces before the dot, any extension or none, in any folder.
    for name in aux.stf AUX.STF Con.txt nul com1.stf COM9.stf LPT9.x "aux .stf" prn.tar.gz \
        'conin$.stf' "COM¹.stf" sub/aux.stf; do
        cp loads.stf "$name"
        expect 2 err ": Windows takes its name for a device" -- "$option" "$module" "$name"
        # stf-sim.exe names the file in its ANSI code page, where ¹ is one byte.
        { [ "$name" = "COM¹.stf" ] || grep -qF "stf-sim: can't read $name: " err.txt; } &&
            grep -qF "stf-sim: the scenario was not run" err.txt && [ ! -s out.txt ] ||
            fail "the scenario $name: $(cat out.txt err.txt)"
    done
    # Names that only look like one are played; no port is numbered 0.
    for name in auxiliary.stf com10.stf x.aux nul-and-void.stf "con sole.stf" com0.stf LPT0.STF \
        "lpt0 .x" sub/Com0; do
        cp loads.stf "$name"
        expect 0 out "0 expectations" -- "$option" "$module" "$name"
    done
}

# workdir_checks OPTION MODULE: a user's folder with a commented Controls.ini and a state file.
workdir_checks() {
    local option=$1 module=$2 entry line message
    rm -rf user before
    mkdir -p user/Vornal/TK247
    cat >user/Vornal/TK247/Controls.ini <<'EOF'
; The TK-247's trim-release button, as the module reads it when the simulator loads it.
; device: the joystick's number, as the simulator counts them from 0
; button: the button on that joystick, from 0
; The collective's hat, pressed in; the cyclic's trigger was button 0 of device 1.
[Controls]
device=2
button=11
EOF
    printf 'S%.0s' $(seq 80) >"user/Vornal/TK247/TK-247 Mine.qnst"
    printf 'kept\n' >user/same.txt
    printf 'outside\n' >outside.txt
    ln -s ../outside.txt user/link.txt
    cp -a user before
    cat >own.stf <<'EOF'
title "TK-247 Mine"
file "Vornal\TK247\Controls.ini" text "[Controls]\ndevice=1\nbutton=7\n"
file "Vornal\TK247\TK-247 Mine.qnst" state keyOn=1
simvar "DECISION HEIGHT" feet 0 200
load
gauge g
connect g
service g pre-update
key 65575
expect state "Vornal\TK247\TK-247 Mine.qnst" keyOn=1 decisionHeightFeet=200
EOF
    expect 2 err "own.stf:2: file \"Vornal\\TK247\\Controls.ini\" would replace a file that was in --workdir before the run ($(wc -c <user/Vornal/TK247/Controls.ini) bytes, not the 29 this step writes)" -- \
        "$option" "$module" --workdir user own.stf
    grep -qF "own.stf:3: file \"Vornal\\TK247\\TK-247 Mine.qnst\" would replace a file that was in --workdir before the run (80 bytes, other than the ones this step writes)" err.txt &&
        grep -qF "user was changed; --overwrite lets the scenario replace what it finds there" err.txt ||
        fail "the refusal named not every file: $(cat err.txt)"
    [ ! -s out.txt ] || fail "a refused run printed on stdout: $(cat out.txt)"
    diff -r --no-dereference before user >/dev/null || fail "a refused run changed the folder"

    # Every way a step changes the folder; the message after `=>`.
    while IFS= read -r entry; do
        line=${entry%% => *}
        message=${entry#* => }
        printf '%s\n' "$line" >step.stf
        expect 2 err "step.stf:1: $message" -- "$option" "$module" --workdir user step.stf
        diff -r --no-dereference before user >/dev/null && cmp -s outside.txt <(printf 'outside\n') ||
            fail "the refused '$line' changed the folder"
    done <<'EOF'
file "Vornal" absent => file "Vornal" would remove a folder that was in --workdir before the run, and everything in it
file "Vornal\TK247\Controls.ini" absent => file "Vornal\TK247\Controls.ini" would remove a file that was in --workdir before the run
file "Vornal/TK247/TK-247 Mine.qnst" hex 53*79 54 => file "Vornal/TK247/TK-247 Mine.qnst" would replace a file that was in --workdir before the run (80 bytes, other than
file "same.txt" text "kept" => file "same.txt" would replace a file that was in --workdir before the run (5 bytes, not the 4
file "link.txt" text "in" => file "link.txt" would
EOF
    # A step that writes what is there already changes nothing, and the steps after it change what
    # the run wrote.
    printf 'file "same.txt" text "kept\\n"\nfile "same.txt" text "run\\n"\n' >same.stf
    printf 'file "same.txt" text "kept\\n"\nexpect file "same.txt" size 5\n' >again.stf
    expect 0 out "1 held" -- "$option" "$module" --workdir user again.stf
    expect 0 out "0 expectations" -- "$option" "$module" --workdir user same.stf
    [ "$(cat user/same.txt)" = run ] || fail "same.txt: $(cat user/same.txt)"

    expect 0 out "1 held" -- "$option" "$module" --workdir user --overwrite own.stf
    cmp -s user/Vornal/TK247/Controls.ini <(printf '[Controls]\ndevice=1\nbutton=7\n') &&
        ! cmp -s "user/Vornal/TK247/TK-247 Mine.qnst" "before/Vornal/TK247/TK-247 Mine.qnst" ||
        fail "--overwrite did not replace the files"
    # Played again: Controls.ini holds the step's bytes, but the state file is the module's save.
    expect 2 err "own.stf:3: file \"Vornal\\TK247\\TK-247 Mine.qnst\" would replace" -- \
        "$option" "$module" --workdir user own.stf
    ! grep -qF "Controls.ini" err.txt || fail "a file holding the step's bytes was refused: $(cat err.txt)"

    # Without --workdir the run has a fresh folder of its own, and nothing to refuse.
    expect 0 out "1 held" -- "$option" "$module" own.stf
    expect 2 err "--overwrite requires --workdir" -- "$option" "$module" --overwrite own.stf
}
