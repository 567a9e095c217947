#!/usr/bin/perl
# Runs the now-playing adapter program that lives inside the framework folder given as the
# first argument, passing every other argument on unchanged.
use strict;
use warnings;

my $framework = shift @ARGV;
die "usage: mediaremote-adapter.pl FRAMEWORK stream|send ...\n" unless defined $framework;
my $program = "$framework/MediaRemoteAdapter";
exec { $program } $program, @ARGV or die "mediaremote-adapter.pl: cannot run $program: $!\n";
