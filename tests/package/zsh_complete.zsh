# zsh -f zsh_complete.zsh FPATH_DIR 'COMMAND LINE': types the command line into an interactive zsh
# (on a pseudo-terminal, completion set up with FPATH_DIR first) followed by two tabs, and prints
# what the terminal showed: the candidates zsh listed.
zmodload zsh/zpty
zpty -b shell 'TERM=dumb zsh -f -i'
zpty -w shell "PS1='>'; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D; unsetopt beep"
zpty -w shell "zstyle ':completion:*' list-prompt ''; print READY"
zpty -r -m shell setup '*READY*'
zpty -n -w shell "$2"$'\t\t'
sleep 1.5
out=''
while zpty -r -t shell chunk; do out+=$chunk; done
print -r -- "$out"
zpty -d shell
