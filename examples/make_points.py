#!/usr/bin/env python3
"""Writes points.csv, the sample point cloud: run once, output kept in git.

300 points with some structure, so that the hull, its smoothing and its
scaling show something: a tilted elliptical main cloud, a smaller cluster
beside it that pulls the hull out into a bulge, and a few stragglers. The
random numbers come from a fixed 64-bit linear congruential generator rather
than Python's own, so the file is the same on every Python version.
Coordinates are rounded to three decimals, as measured data would be.
"""
import math
import sys


class Generator:
    def __init__(self, seed):
        self.state = seed

    def uniform(self):
        # Knuth's MMIX constants; the top 53 bits give a double in [0, 1).
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % 2**64
        return (self.state >> 11) / 2**53

    def normal(self):
        # Box-Muller; 1 - u keeps the logarithm away from 0.
        u, v = 1.0 - self.uniform(), self.uniform()
        return math.sqrt(-2.0 * math.log(u)) * math.cos(2.0 * math.pi * v)


def tilted_cloud(rng, count, centre, spread, angle_degrees):
    angle = math.radians(angle_degrees)
    c, s = math.cos(angle), math.sin(angle)
    for _ in range(count):
        a, b = rng.normal() * spread[0], rng.normal() * spread[1]
        yield centre[0] + a * c - b * s, centre[1] + a * s + b * c


def main():
    rng = Generator(20240611)
    points = list(tilted_cloud(rng, 236, (42.0, 30.0), (14.0, 6.5), 25.0))
    points += tilted_cloud(rng, 60, (68.0, 14.0), (4.0, 3.0), -10.0)
    points += [(10.0 + 80.0 * rng.uniform(), 5.0 + 50.0 * rng.uniform()) for _ in range(4)]
    out = sys.stdout
    out.write("x,y\n")
    for x, y in points:
        out.write(f"{x:.3f},{y:.3f}\n")


if __name__ == "__main__":
    main()
