# bash completion for quellmark, quellmark-scan and quellmark-emulator.
# Installed once under each program's name, so bash-completion loads it for whichever comes first.

# Network interface names, as the programs' --interface takes them.
_quellmark_interfaces()
{
    local path names=()
    for path in /sys/class/net/*; do
        [[ -e $path ]] && names+=("${path##*/}")
    done
    COMPREPLY=($(compgen -W "${names[*]}" -- "$cur"))
}

_quellmark()
{
    local cur prev words cword split
    _init_completion -s || return

    local options
    case ${words[0]##*/} in
        quellmark-scan)
            options='-i --interface -j --json -v --verbose --no-header -h --help -V --version'
            ;;
        quellmark-emulator)
            options='-c --config -d --device -l --listen --allow-any-source --answer-by
                --duplicate --conflicting-model --short-datagram --long-datagram --wrong-type
                --fill-fields --non-ascii --flood --delay --probe-log --ready-file
                -q --quiet -h --help -V --version'
            ;;
        *)
            options='-i --interface -v --verbose -h --help -V --version'
            ;;
    esac

    case $prev in
        -h | --help | -V | --version)
            return
            ;;
        -i | --interface)
            _quellmark_interfaces
            return
            ;;
        -c | --config | --probe-log | --ready-file)
            _filedir
            return
            ;;
        --answer-by)
            COMPREPLY=($(compgen -W 'unicast directed limited' -- "$cur"))
            return
            ;;
        -d | --device | -l | --listen | --flood | --delay)
            # A value of the user's own: nothing to offer.
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
} &&
    complete -F _quellmark quellmark quellmark-scan quellmark-emulator

# ex: filetype=sh
