# zsh -f zsh_complete.zsh FPATH_DIR 'COMMAND LINE': types the command line into an interactive zsh
# (on a pseudo-terminal, completion set up with FPATH_DIR first) followed by two tabs, and prints
# what the terminal showed: the candidates zsh listed.
zmodload zsh/zpty
zpty -b shell 'TERM=dumb zsh -f -i'
zpty -w shell "PS1='>'; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D; unsetopt beep"
zpty -w shell "zstyle ':completion:*' list-prompt ''; print READY"
zpty -r -m shell setup '*READY*'
zpty -n -w shell "$2"$'\t\t'
# The listing is complete when the prompt comes back under it; a single candidate is completed in
# place and brings no prompt, so the wait is bounded.
out=''
deadline=$(( SECONDS + 10 ))
while (( SECONDS < deadline )) && [[ ${out#*$2} != *'>'* ]]; do
  zpty -r -t shell chunk && out+=$chunk || sleep 0.1
done
sleep 0.2
while zpty -r -t shell chunk; do out+=$chunk; done
print -r -- "$out"
zpty -d shell
