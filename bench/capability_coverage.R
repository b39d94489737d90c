# Coverage of the capability study's 95 % confidence intervals by simulation:
# normal values, sigma 1, LSL -4, USL 4, target 0, in subgroups of 5
# (sigma_within pooled s / c4(d + 1), as the study's default), n = 30 and 125,
# the process centred (mean 0) and off centre (mean 1). Each interval's
# share of replications that hold the true index should be 95 % +- 1 %.
#   Rscript bench/capability_coverage.R [REPLICATIONS]   (default 20000)
# Bissell's intervals take the degrees of freedom of their sigma (d = n - n/5
# for the pooled one): with n - 1 in their place those of Cpk, Cpu and Cpl
# held the index in about 92 %.
# The interval formulas are those of the SPC library (capability_intervals.h),
# written again here by formula; the library's agreement with them is
# tests/spc/capability_study_test.cpp.

args <- commandArgs(trailingOnly = TRUE)
replications <- if (length(args) > 0) as.integer(args[1]) else 20000L
level <- 0.95
lsl <- -4; usl <- 4; target <- 0; sigma <- 1; size <- 5
set.seed(1)

c4 <- function(m) sqrt(2 / (m - 1)) * exp(lgamma(m / 2) - lgamma((m - 1) / 2))
z <- qnorm(1 - (1 - level) / 2)
chi <- function(index, nu) {
  list(lower = index * sqrt(qchisq((1 - level) / 2, nu) / nu),
       upper = index * sqrt(qchisq(1 - (1 - level) / 2, nu) / nu))
}
bissell <- function(index, n, nu = n - 1) {
  h <- z * sqrt(1 / (9 * n) + index^2 / (2 * nu))
  list(lower = index - h, upper = index + h)
}
covers <- function(interval, truth) mean(interval$lower <= truth & truth <= interval$upper)

coverage <- function(n, mu) {
  x <- matrix(rnorm(replications * n, mu, sigma), nrow = replications)
  m <- rowMeans(x)
  s <- sqrt(rowSums((x - m)^2) / (n - 1))
  groups <- n / size
  ss_within <- 0
  for (g in seq_len(groups)) {
    block <- x[, ((g - 1) * size + 1):(g * size), drop = FALSE]
    ss_within <- ss_within + rowSums((block - rowMeans(block))^2)
  }
  d <- n - groups
  sw <- sqrt(ss_within / d) / c4(d + 1)
  true_cp <- (usl - lsl) / (6 * sigma)
  true_cpu <- (usl - mu) / (3 * sigma)
  true_cpl <- (mu - lsl) / (3 * sigma)
  true_cpk <- min(true_cpu, true_cpl)
  true_cpm <- (usl - lsl) / (6 * sqrt(sigma^2 + (mu - target)^2))
  index <- function(s) {
    list(p = (usl - lsl) / (6 * s), u = (usl - m) / (3 * s), l = (m - lsl) / (3 * s))
  }
  w <- index(sw)
  o <- index(s)
  a <- (m - target) / s
  nu_boyles <- n * (1 + a^2)^2 / (1 + 2 * a^2)
  cpm <- (usl - lsl) / (6 * sqrt(s^2 + (m - target)^2))
  c(Cp = covers(chi(w$p, d), true_cp),
    Cpk = covers(bissell(pmin(w$u, w$l), n, d), true_cpk),
    Cpu = covers(bissell(w$u, n, d), true_cpu),
    Cpl = covers(bissell(w$l, n, d), true_cpl),
    Cpm = covers(chi(cpm, nu_boyles), true_cpm),
    Pp = covers(chi(o$p, n - 1), true_cp),
    Ppk = covers(bissell(pmin(o$u, o$l), n), true_cpk),
    Ppu = covers(bissell(o$u, n), true_cpu),
    Ppl = covers(bissell(o$l, n), true_cpl))
}

cat(sprintf("Coverage of %g %% intervals, %d replications each (standard error about %.2f %%)\n",
            100 * level, replications, 100 * sqrt(level * (1 - level) / replications)))
rows <- list()
for (n in c(30, 125)) {
  for (mu in c(0, 1)) {
    rows[[length(rows) + 1]] <- c(n = n, mean = mu, 100 * coverage(n, mu))
  }
}
table <- do.call(rbind, rows)
print(round(table, 2))
